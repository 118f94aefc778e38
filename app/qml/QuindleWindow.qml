import QtQuick
import QtQuick.Controls
import Quindle

ApplicationWindow {
    id: window
    required property TransferModel transfer
    required property LANReceiver receiver
    required property DesktopServices services

    objectName: "mainWindow"
    title: Texts.appName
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
            title: Texts.fileMenu
            Action {
                objectName: "addFilesAction"
                text: Texts.addFiles
                shortcut: "Ctrl+O"
                onTriggered: window.transfer.choose()
            }
            Action {
                objectName: "addFolderAction"
                text: Texts.addFolder
                shortcut: "Ctrl+Shift+O"
                onTriggered: window.transfer.chooseFolder()
            }
        }
    }

    // The menu opens from the keyboard as a desktop's menus do, with its first command lit.
    Shortcut {
        sequences: ["Alt+F", "F10"]
        onActivated: {
            const menu = window.menuBar.menuAt(0)
            if (menu.visible)
                return
            window.menuBar.itemAt(0).triggered()
            menu.currentIndex = 0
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
