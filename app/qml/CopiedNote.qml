import QtQuick
import QtQuick.Controls
import Quindle

// A copy's confirmation, shown for a moment just under the button that copied, on the side away
// from the QR code beside it: nothing is dimmed and nothing has to be dismissed.
ToolTip {
    id: note
    // The button it confirms.
    required property Item button

    function show(message) {
        note.text = message
        note.open()
    }

    objectName: "copiedNote"
    parent: button
    x: 0
    y: button.height + 4
    timeout: 2000
    font.pixelSize: Theme.caption
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
}
