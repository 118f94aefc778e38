import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quindle

// Collect files for an iPhone, prune the list, hand it over.
ColumnLayout {
    id: panel
    required property QtObject transfer
    required property DesktopServices services

    objectName: "sendPanel"
    spacing: 16

    DropZone {
        Layout.fillWidth: true
        // In a short window its margins give way too, down to half.
        Layout.fillHeight: true
        Layout.maximumHeight: implicitHeight
        Layout.minimumHeight: implicitHeight - 24
        transfer: panel.transfer
    }

    PendingList {
        visible: panel.transfer.files.length > 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.maximumHeight: implicitHeight
        transfer: panel.transfer
        services: panel.services
    }

    RowLayout {
        spacing: 20
        Label {
            objectName: "sendMessage"
            Layout.fillWidth: true
            text: panel.transfer.message
            wrapMode: Text.Wrap
            font.pixelSize: Theme.callout
            color: Theme.secondary
        }
        ProminentButton {
            objectName: "sendButton"
            text: "隔空投送…"
            icon.source: "qrc:/quindle/icons/airplay.svg"
            enabled: panel.transfer.files.length > 0 && !panel.transfer.sharing
            onClicked: panel.transfer.send()
        }
    }

    Label {
        Layout.fillWidth: true
        text: "找不到 iPhone？打开手机的 Wi-Fi 和蓝牙，并在隔空投送设置中允许接收。"
        wrapMode: Text.Wrap
        font.pixelSize: Theme.caption
        color: Theme.secondary
    }
}
