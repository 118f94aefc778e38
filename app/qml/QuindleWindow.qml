import QtQuick
import QtQuick.Controls
import Quindle

ApplicationWindow {
    id: window
    required property QtObject transfer
    required property QtObject receiver
    required property DesktopServices services

    objectName: "mainWindow"
    title: "Quindle"
    // The content's sizes; the menu bar comes on top.
    width: 830
    height: 680 + menuBar.implicitHeight
    minimumWidth: 760
    // The send panel does not scroll, so a long pending list makes the window taller.
    minimumHeight: Math.max(620, view.implicitHeight) + menuBar.implicitHeight
    onMinimumHeightChanged: if (height < minimumHeight) height = minimumHeight
    visible: true

    palette.highlight: Theme.accent
    palette.highlightedText: "white"

    menuBar: MenuBar {
        Menu {
            title: "文件"
            Action {
                objectName: "addFilesAction"
                text: "添加文件…"
                shortcut: "Ctrl+O"
                onTriggered: window.transfer.choose()
            }
        }
    }

    MainView {
        id: view
        anchors.fill: parent
        transfer: window.transfer
        receiver: window.receiver
        services: window.services
    }
}
