import QtQuick
import QtQuick.Controls
import Quindle

ApplicationWindow {
    id: window
    required property TransferModel transfer
    required property LANReceiver receiver
    required property DesktopServices services
    required property ArrivalNotifier notifier

    objectName: "mainWindow"
    title: Texts.appName
    // The room the screen leaves the window (what its panels and the window's frame leave of it),
    // told by the code that opens the window; nothing the window opens with is larger.
    property real roomWidth: Infinity
    property real roomHeight: Infinity
    // The content's sizes; the menu bar comes on top.
    width: Math.min(830, roomWidth)
    height: Math.min(680 + menuBar.implicitHeight, roomHeight)
    // A screen smaller than the smallest size bends it too: the receive panel scrolls and the
    // pending list shrinks to half a row; below that the bottom of the send panel is cut.
    minimumWidth: Math.min(760, roomWidth)
    // Fixed: the pending list gives up height instead, so adding files never resizes the window.
    minimumHeight: Math.min(620 + menuBar.implicitHeight, roomHeight)
    visible: true

    palette.highlight: Theme.accent
    palette.highlightedText: "white"

    menuBar: MenuBar {
        Menu {
            id: fileMenu
            title: Texts.fileMenu
            // As wide as its longest command: the style's menu keeps one width whatever its
            // commands say, and cuts a longer one short.
            contentWidth: {
                let widest = 0
                for (let i = 0; i < fileMenu.count; ++i)
                    widest = Math.max(widest, fileMenu.itemAt(i).implicitWidth)
                return widest
            }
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
            MenuSeparator {}
            Action {
                objectName: "notificationsAction"
                text: Texts.notificationsSetting
                checkable: true
                checked: window.notifier.enabled
                onTriggered: window.notifier.enabled = checked
            }
        }
    }

    // Closing while something is under way asks first; once "退出" is chosen it closes.
    property bool quitChosen: false
    onClosing: close => {
        const uploads = window.receiver.uploads.count()
        const paused = window.receiver.uploads.pausedCount()
        if (window.quitChosen || (uploads === 0 && !window.transfer.sharing))
            return
        close.accepted = false
        closeGuard.ask(Texts.closeWarning(uploads - paused, paused, window.transfer.sharing))
    }

    CloseGuard {
        id: closeGuard
        transientParent: window
        onQuitChosen: {
            window.quitChosen = true
            closeGuard.close()
            window.close()
        }
    }

    // The menu opens from the keyboard as a desktop's menus do, with its first command lit.
    Shortcut {
        sequences: ["Alt+F", "F10"]
        // Not from behind the alert.
        enabled: view.notice === ""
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
