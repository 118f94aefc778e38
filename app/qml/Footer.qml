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
        text: Texts.footer
        font.pixelSize: Theme.caption
        color: Theme.secondary
    }
    Item { Layout.fillWidth: true }
    Label {
        objectName: "versionLabel"
        text: "v" + Qt.application.version
        font.pixelSize: Theme.caption
        color: Theme.secondary
    }
}
