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

    Rectangle {
        // Without a code the address below still serves.
        visible: code.available
        implicitWidth: 154 + 2 * 10
        implicitHeight: 154 + 2 * 10
        radius: 12
        color: "white"

        QrCode {
            id: code
            objectName: "qrCode"
            anchors.centerIn: parent
            width: 154
            height: 154
            text: block.address
            Accessible.role: Accessible.Graphic
            Accessible.name: "用手机相机扫描此二维码打开上传页面"
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 10

        Label {
            text: "用手机相机扫码"
            font.pixelSize: Theme.headline
            font.weight: Font.DemiBold
        }
        Label {
            Layout.fillWidth: true
            text: "也可以把地址复制到手机浏览器。\niPhone、平板和电脑浏览器同样可用。"
            wrapMode: Text.Wrap
            font.pixelSize: Theme.callout
            color: Theme.secondary
        }
        Button {
            objectName: "copyButton"
            text: "复制上传地址"
            icon.source: "qrc:/quindle/icons/doc-on-doc.svg"
            horizontalPadding: 12
            font.pixelSize: Theme.body
            onClicked: {
                block.services.copyText(block.address)
                block.notify("上传地址已复制。关闭接收后，这个地址会失效。")
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            TextEdit {
                id: addressText
                objectName: "uploadAddress"
                Layout.fillWidth: true
                // At most three lines; a longer address is cut off rather than pushing the card.
                Layout.maximumHeight: addressMetrics.lineSpacing * 3
                clip: true
                text: block.address
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                font.family: Theme.monospace
                font.pixelSize: Theme.caption
                color: Theme.secondary
                selectionColor: Theme.accent
                selectedTextColor: "white"
            }
            AddressMenu {
                Layout.alignment: Qt.AlignTop
                addresses: block.addresses
                current: block.host
                onChosen: address => block.addressChosen(address)
            }
        }
        Label {
            objectName: "connectedLine"
            visible: block.connected !== ""
            Layout.fillWidth: true
            text: block.connected
            wrapMode: Text.Wrap
            font.pixelSize: Theme.caption
            color: Theme.green
        }
        FirewallCommand {
            objectName: "firewallHint"
            Layout.fillWidth: true
            command: block.firewallHint
            services: block.services
            onNotify: text => block.notify(text)
        }
        FontMetrics {
            id: addressMetrics
            font: addressText.font
        }
    }
}
