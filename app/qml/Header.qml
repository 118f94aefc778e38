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
            text: Texts.appName
            font.pixelSize: Theme.appTitle
            font.bold: true
        }
        Label {
            text: Texts.tagline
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
            text: Texts.receivingBadge
            font.pixelSize: Theme.caption
            color: Theme.green
        }
    }
}
