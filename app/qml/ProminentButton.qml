import QtQuick
import QtQuick.Controls
import Quindle

// A large button filled with the window's accent: the one main action of its region.
Button {
    id: button
    padding: 7
    horizontalPadding: 16
    font.pixelSize: Theme.body
    palette.buttonText: "white"
    palette.disabled.buttonText: Qt.rgba(1, 1, 1, 0.9)
    icon.color: palette.buttonText

    background: Rectangle {
        implicitWidth: 80
        implicitHeight: 30
        radius: 6
        color: !button.enabled ? Theme.tint(Theme.accent, 0.4)
             : button.down ? Qt.darker(Theme.accent, 1.15)
             : button.hovered ? Qt.lighter(Theme.accent, 1.08) : Theme.accent

        FocusMark {
            visible: button.visualFocus
        }
    }
}
