import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quindle

RowLayout {
    Symbol {
        name: "network"
        size: 14
    }
    Label {
        text: "iPhone 用隔空投送 · 安卓用同一局域网"
        font.pixelSize: Theme.caption
        color: Theme.secondary
    }
    Item { Layout.fillWidth: true }
    Label {
        objectName: "versionLabel"
        text: "v0.1.0"
        font.pixelSize: Theme.caption
        color: Theme.secondary
    }
}
