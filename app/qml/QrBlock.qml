import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quindle

// The upload address as a QR code for the phone's camera, and as text to copy or select.
RowLayout {
    id: block
    required property string address
    required property DesktopServices services
    // The computer's usable addresses ([{address, interfaceName, label}]) and the one in use.
    property var addresses: []
    property string host: ""
    // "已连接：…" once a phone has opened the page.
    property string connected: ""
    // The command that would let phones through this computer's firewall; "" when none is needed.
    property string firewallHint: ""
    signal notify(string text)
    signal addressChosen(string address)

    objectName: "qrBlock"
    spacing: 24

    // Both sides hang from the top: a line that comes or goes on the right moves nothing above it.
    QrCard {
        Layout.alignment: Qt.AlignTop
        codeName: "qrCode"
        codeSize: 154
        text: block.address
        description: Texts.uploadCodeDescription
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 6

        Heading {
            text: Texts.uploadScan
            font.pixelSize: Theme.heading
        }
        Label {
            Layout.fillWidth: true
            text: Texts.uploadDetail
            wrapMode: Text.Wrap
            font.pixelSize: Theme.callout
            color: Theme.secondary
        }
        // The buttons stay on a line of their own, so a wrapping address never moves them.
        RowLayout {
            spacing: 8
            Button {
                id: copy
                objectName: "copyButton"
                text: Texts.copyUploadAddress
                icon.source: "qrc:/quindle/icons/doc-on-doc.svg"
                horizontalPadding: 12
                font.pixelSize: Theme.body
                onClicked: {
                    block.services.copyText(block.address)
                    copied.show(Texts.uploadAddressCopied)
                }
                CopiedNote {
                    id: copied
                    button: copy
                }
            }
            AddressMenu {
                addresses: block.addresses
                current: block.host
                onChosen: address => block.addressChosen(address)
            }
        }
        AddressLines {
            Layout.fillWidth: true
            spacing: 6
            address: block.address
            addressName: Texts.uploadAddressName
            addressObjectName: "uploadAddress"
            // A longer address is cut off rather than pushing the card.
            maximumLines: 3
            services: block.services
            connected: block.connected
            connectedObjectName: "connectedLine"
            firewallHint: block.firewallHint
            firewallObjectName: "firewallHint"
            onNotify: text => block.notify(text)
        }
    }
}
