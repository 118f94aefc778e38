import QtQuick
import Quindle

// Where the keyboard is, on a control whose own background replaced the style's focus frame:
// an accent ring just outside it (a negative inset) or just inside it.
Rectangle {
    property real inset: -3
    property real baseRadius: 6

    anchors.fill: parent
    anchors.margins: inset
    radius: baseRadius - inset
    color: "transparent"
    border.width: 2
    border.color: Theme.accent
}
