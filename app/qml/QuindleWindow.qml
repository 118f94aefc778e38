import QtQuick
import QtQuick.Controls
import Quindle

ApplicationWindow {
    id: window
    required property TransferModel transfer
    required property LANReceiver receiver
    required property DesktopServices services

    objectName: "mainWindow"
    title: "Quindle"
    // The content's sizes; the menu bar comes on top.
    width: 830
    height: 680 + menuBar.implicitHeight
    minimumWidth: 760
    // Fixed: the pending list gives up height instead, so adding files never resizes the window.
    minimumHeight: 620 + menuBar.implicitHeight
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
