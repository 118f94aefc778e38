import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quindle

// The two ways of receiving: the nearby-device app (KDE Connect), the LAN receiver for any browser.
// Once something came, what came has a page of its own beside them: the code and the upload rows
// leave no room under them for the lists in a window of the usual size.
ColumnLayout {
    id: panel
    required property LANReceiver receiver
    required property DesktopServices services
    // The height the panel is shown in; the received page fills it and its lists scroll inside.
    property real viewHeight: 0
    // A result the user must see, for the window's notice alert.
    signal notify(string text)

    readonly property int arrivals: receiver.receivedFiles.count + receiver.texts.length
    readonly property bool showsReceived: arrivals > 0 && pages.currentIndex === 1

    objectName: "receivePanel"
    spacing: 12

    ReceivePages {
        id: pages
        visible: panel.arrivals > 0
        Layout.fillWidth: true
        arrivals: panel.arrivals
    }

    Rectangle {
        objectName: "nearbyCard"
        visible: !panel.showsReceived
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
        visible: !panel.showsReceived
        Layout.fillWidth: true
        receiver: panel.receiver
        services: panel.services
        onNotify: text => panel.notify(text)
    }

    ColumnLayout {
        objectName: "receivedPage"
        visible: panel.showsReceived
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(0, panel.viewHeight - pages.height - panel.spacing)
        spacing: 16

        ReceivedFilesList {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.maximumHeight: implicitHeight
            receiver: panel.receiver
            services: panel.services
            onNotify: text => panel.notify(text)
        }

        ReceivedTexts {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.maximumHeight: implicitHeight
            receiver: panel.receiver
            services: panel.services
            onNotify: text => panel.notify(text)
        }

        // Takes what the lists leave, so they hang from the top.
        Item {
            Layout.fillHeight: true
        }
    }
}
