import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quindle

// Collect files and texts for a phone, prune the list, hand it over.
ColumnLayout {
    id: panel
    required property TransferModel transfer
    required property DesktopServices services

    objectName: "sendPanel"
    spacing: 14

    // The send button is off while its share window is open, which takes the keyboard from it;
    // when the window closes, the keyboard comes back to it (or, once the list is gone, to the
    // button that adds files).
    property bool focusAfterShare: false
    // The ring only where the keyboard pressed the button.
    property int focusReason: Qt.OtherFocusReason
    // Once the buttons are on again.
    Timer {
        id: restoreFocus
        interval: 0
        onTriggered: {
            panel.Window.window.requestActivate()
            const target = send.enabled ? send : zone.chooseButton
            target.forceActiveFocus(panel.focusReason)
        }
    }
    Connections {
        target: panel.transfer
        function onSharingChanged() {
            if (panel.transfer.sharing || !panel.focusAfterShare)
                return
            panel.focusAfterShare = false
            restoreFocus.start()
        }
    }

    // Ctrl+V adds the clipboard's files, or else its text; a focused text field keeps its own paste.
    Shortcut {
        sequence: "Ctrl+V"
        enabled: panel.visible && !panel.transfer.sharing
        onActivated: Clipboard.paste(panel.transfer)
    }

    DropZone {
        id: zone
        Layout.fillWidth: true
        compact: panel.transfer.files.length > 0
        // In a short window its margins give way too, down to half.
        Layout.fillHeight: true
        Layout.maximumHeight: implicitHeight
        Layout.minimumHeight: implicitHeight - 24
        transfer: panel.transfer
    }

    PendingList {
        visible: panel.transfer.files.length > 0
        focusWhenEmpty: zone.chooseButton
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
            Accessible.name: text
            text: panel.transfer.message
            wrapMode: Text.Wrap
            font.pixelSize: Theme.callout
            color: Theme.secondary
        }
        ProminentButton {
            id: send
            objectName: "sendButton"
            text: Texts.sendButton
            icon.source: "qrc:/quindle/icons/qrcode.svg"
            enabled: panel.transfer.files.length > 0 && !panel.transfer.sharing
            onClicked: {
                panel.focusAfterShare = send.activeFocus
                panel.focusReason = send.visualFocus ? Qt.TabFocusReason : Qt.OtherFocusReason
                panel.transfer.send()
            }
        }
    }

    Label {
        Layout.fillWidth: true
        text: Texts.sendHelp
        wrapMode: Text.Wrap
        font.pixelSize: Theme.caption
        color: Theme.secondary
    }
}
