import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quindle

// A firewall command for the user to run, with what it is for and a button that copies it.
// Hidden while there is none; Quindle never runs it.
ColumnLayout {
    id: hint
    required property string command
    required property DesktopServices services
    property string intro: Texts.firewallIntro
    // Names for the command's text and its button, for tests and accessibility tools.
    property string commandName: "firewallCommand"
    property string copyName: "copyFirewallButton"
    signal notify(string text)

    visible: command !== ""
    spacing: 4

    Label {
        Layout.fillWidth: true
        text: hint.intro
        wrapMode: Text.Wrap
        font.pixelSize: Theme.caption
        color: Theme.secondary
    }
    RowLayout {
        Layout.fillWidth: true
        ReadOnlyField {
            objectName: hint.commandName
            Layout.fillWidth: true
            text: hint.command
            Accessible.name: Texts.firewallCommandName
        }
        Button {
            id: copy
            objectName: hint.copyName
            text: Texts.copyCommand
            horizontalPadding: 10
            font.pixelSize: Theme.caption
            onClicked: {
                hint.services.copyText(hint.command)
                copied.show(Texts.commandCopied)
            }
            CopiedNote {
                id: copied
                button: copy
            }
        }
    }
}
