import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quindle

// The LAN receiver: start and stop, its address as a QR code, status, safety note, receive folder.
Rectangle {
    id: card
    required property LANReceiver receiver
    required property DesktopServices services
    signal notify(string text)

    readonly property string address: receiver.isRunning ? String(receiver.url) : ""

    objectName: "lanCard"
    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: Theme.tint(Theme.accent, 0.045)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        RowLayout {
            // The title and its line wrap before they push the button out of the card.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 5
                Heading {
                    Layout.fillWidth: true
                    text: Texts.lanTitle
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.title
                }
                Label {
                    Layout.fillWidth: true
                    text: Texts.lanDetail
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.body
                    color: Theme.secondary
                }
            }
            ProminentButton {
                objectName: "receiverButton"
                text: card.receiver.isRunning ? Texts.stopReceiving : Texts.startReceiving
                onClicked: card.receiver.isRunning ? card.receiver.stop() : card.receiver.start()
            }
        }

        QrBlock {
            visible: card.address !== ""
            Layout.fillWidth: true
            address: card.address
            services: card.services
            addresses: card.receiver.addresses
            host: card.receiver.host
            connected: card.receiver.connected
            firewallHint: card.receiver.firewall.hint
            onNotify: text => card.notify(text)
            onAddressChosen: address => card.receiver.useAddress(address)
        }

        UploadRows {
            visible: card.receiver.isRunning && count > 0
            Layout.fillWidth: true
            uploads: card.receiver.uploads
        }

        // A rule the hint may have had the user add outlives the service: how to take it back.
        FirewallCommand {
            objectName: "firewallUndo"
            visible: !card.receiver.isRunning && command !== ""
            Layout.fillWidth: true
            intro: Texts.firewallUndoIntro
            commandName: "firewallUndoCommand"
            copyName: "copyFirewallUndoButton"
            command: card.receiver.firewall.undoAfterStop
            services: card.services
            onNotify: text => card.notify(text)
        }

        // The status shares its line with the receive folder, the two things a user checks there.
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                objectName: "receiverStatus"
                Layout.fillWidth: true
                text: card.receiver.status
                wrapMode: Text.Wrap
                font.pixelSize: Theme.callout
                color: card.receiver.isRunning ? Theme.primary : Theme.secondary
                Accessible.name: text
            }
            Symbol {
                objectName: "saveFolderSymbol"
                name: "folder"
                color: Theme.primary
                size: 14
            }
            Label {
                objectName: "saveFolderLabel"
                text: Texts.saveFolder
                font.pixelSize: Theme.caption
                color: Theme.primary
            }
            Button {
                objectName: "openFolderButton"
                text: Texts.openFolder
                horizontalPadding: 12
                font.pixelSize: Theme.body
                onClicked: {
                    const failure = card.services.openFolder(card.receiver.directory)
                    if (failure)
                        card.notify(failure)
                }
            }
        }

        Label {
            Layout.fillWidth: true
            text: Texts.lanSafety
            wrapMode: Text.Wrap
            font.pixelSize: Theme.caption
            color: Theme.secondary
        }
    }
}
