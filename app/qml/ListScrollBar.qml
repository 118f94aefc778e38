import QtQuick
import QtQuick.Controls

// A list's vertical scroll bar, shown whenever the rows are taller than the list's room: without
// overlay scroll bars, nothing else tells that more lies below.
ScrollBar {
    required property Flickable list

    Accessible.name: list.Accessible.name
    policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
}
