import QtQuick
import Quindle

// An address or a command for the user to select and copy: small monospace text that wraps
// anywhere, read-only, selectable with the mouse.
TextEdit {
    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.WrapAnywhere
    font.family: Theme.monospace
    font.pixelSize: Theme.caption
    selectionColor: Theme.accent
    selectedTextColor: "white"
    Accessible.role: Accessible.EditableText
    Accessible.readOnly: true
}
