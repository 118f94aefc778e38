import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quindle

// The two ways of receiving: the nearby-device app (KDE Connect), the LAN receiver for any browser.
ColumnLayout {
    id: panel
    required property LANReceiver receiver
    required property DesktopServices services
    // A result the user must see, for the window's notice alert.
    signal notify(string text)

    objectName: "receivePanel"
    spacing: 12

    Rectangle {
        objectName: "nearbyCard"
        Layout.fillWidth: true
        implicitHeight: nearby.implicitHeight + (nearbyDetail.visible ? 36 : 20)
        radius: 16
        color: Theme.card

        RowLayout {
            id: nearby
            anchors.fill: parent
            anchors.margins: 18
            anchors.topMargin: nearbyDetail.visible ? 18 : 10
            anchors.bottomMargin: nearbyDetail.visible ? 18 : 10
            spacing: 16

            Symbol {
                name: "iphone-waves"
                color: Theme.accent
                size: nearbyDetail.visible ? 30 : 22
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 5
                Heading {
                    Layout.fillWidth: true
                    text: Texts.nearbyTitle
                    font.pixelSize: Theme.heading
                }
                // While the LAN receiver runs, its code and address need the room more.
                Label {
                    id: nearbyDetail
                    visible: !panel.receiver.isRunning
                    Layout.fillWidth: true
                    text: Texts.nearbyDetail
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.callout
                    color: Theme.secondary
                }
            }
            Button {
                objectName: "openNearbyButton"
                text: Texts.openNearby
                padding: 7
                horizontalPadding: 16
                font.pixelSize: Theme.body
                onClicked: {
                    const failure = panel.services.openNearbyApp()
                    if (failure)
                        panel.notify(failure)
                }
            }
        }
    }

    LanCard {
        Layout.fillWidth: true
        receiver: panel.receiver
        services: panel.services
        onNotify: text => panel.notify(text)
    }

    RowLayout {
        objectName: "recentRow"
        visible: panel.receiver.received.length > 0
        Layout.fillWidth: true
        Label {
            objectName: "recentCount"
            text: Texts.receivedCount(panel.receiver.received.length)
            font.pixelSize: Theme.heading
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "revealButton"
            text: Texts.revealLatest
            horizontalPadding: 12
            font.pixelSize: Theme.body
            onClicked: panel.services.reveal(panel.receiver.received[0].url)
        }
    }

    ReceivedTexts {
        Layout.fillWidth: true
        receiver: panel.receiver
        services: panel.services
        onNotify: text => panel.notify(text)
    }
}
