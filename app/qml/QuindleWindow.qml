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

    MainView {
        id: view
        anchors.fill: parent
        transfer: window.transfer
        receiver: window.receiver
        services: window.services
    }
}
