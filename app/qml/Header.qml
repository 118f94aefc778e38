import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quindle

RowLayout {
    id: header
    property bool running

    spacing: 13

    Image {
        objectName: "appIcon"
        source: "qrc:/quindle/quindle.svg"
        sourceSize.width: 52 * Screen.devicePixelRatio
        sourceSize.height: 52 * Screen.devicePixelRatio
        Layout.preferredWidth: 52
        Layout.preferredHeight: 52
    }

    ColumnLayout {
        spacing: 3
        Label {
            text: "Quindle"
            font.pixelSize: 25
            font.bold: true
        }
        Label {
            text: "文件，就在设备之间。"
            font.pixelSize: Theme.body
            color: Theme.secondary
        }
    }

    Item { Layout.fillWidth: true }

    RowLayout {
        objectName: "runningBadge"
        visible: header.running
        spacing: 5
        Symbol {
            name: "circle"
            color: Theme.green
            size: 9
        }
        Label {
            text: "局域网接收中"
            font.pixelSize: Theme.caption
            color: Theme.green
        }
    }
}
