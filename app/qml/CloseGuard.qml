import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QtQuick.Layouts
import Quindle

// Asked when the window is closed while files arrive, wait paused or go to a phone. A window of
// its own, so the share window, which stays above the main one, never hides it. Going on is the
// default: its button has the keyboard and Escape chooses it; quitting takes a deliberate choice.
Window {
    id: guard
    property string message
    signal quitChosen

    objectName: "closeGuard"
    // The title is the question, so a screen reader says it as the dialog comes up.
    title: guard.message
    flags: Qt.Dialog
    modality: Qt.ApplicationModal
    width: 440
    height: content.implicitHeight + 2 * 22
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: Theme.palette.window

    function ask(text) {
        guard.message = text
        // Centred on the window it belongs to, where no window manager places it.
        if (guard.transientParent) {
            guard.x = guard.transientParent.x + (guard.transientParent.width - guard.width) / 2
            guard.y = guard.transientParent.y + (guard.transientParent.height - guard.height) / 3
        }
        guard.asked = true
        guard.show()
        guard.requestActivate()
    }
    // Set by ask() until the window has the keyboard: then going on takes it, ringed from the
    // start so the keyboard shows where Return goes, and keeps any later Tab of the user's.
    property bool asked: false
    onActiveChanged: {
        if (guard.active && guard.asked) {
            guard.asked = false
            keepButton.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 22
        spacing: 18
        Accessible.role: Accessible.Dialog
        Accessible.name: guard.message
        // What the buttons leave: Return presses the one that has the keyboard, Escape goes on.
        Keys.onReturnPressed: pressFocused()
        Keys.onEnterPressed: pressFocused()
        Keys.onEscapePressed: guard.close()
        function pressFocused() {
            const focused = guard.activeFocusItem
            if (focused instanceof T.AbstractButton)
                focused.clicked()
        }

        Label {
            objectName: "closeGuardMessage"
            Layout.fillWidth: true
            text: guard.message
            wrapMode: Text.Wrap
            font.pixelSize: Theme.body
            // Empty until the question is asked; a reader finds nothing there before.
            Accessible.ignored: text === ""
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 10
            Button {
                objectName: "quitAnywayButton"
                text: Texts.quitAnyway
                font.pixelSize: Theme.body
                horizontalPadding: 16
                Accessible.description: guard.message
                onClicked: guard.quitChosen()
            }
            ProminentButton {
                id: keepButton
                objectName: "keepTransferringButton"
                text: Texts.keepTransferring
                Accessible.description: guard.message
                onClicked: guard.close()
            }
        }
    }
}
