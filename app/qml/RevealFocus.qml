import QtQuick

// Scrolls every scrolling area that holds the control with keyboard focus until that control is
// in view, so that a key never acts on a control the user cannot see.
Item {
    id: follower
    // Room left beside the control, for its focus mark.
    property real margin: 6

    function reveal(item) {
        for (let area = item ? item.parent : null; area; area = area.parent) {
            if (!(area instanceof Flickable))
                continue
            const box = item.mapToItem(area.contentItem, 0, 0, item.width, item.height)
            const top = area.originY - area.topMargin
            const bottom = Math.max(top, area.originY + area.contentHeight + area.bottomMargin - area.height)
            if (box.y - follower.margin < area.contentY)
                area.contentY = Math.max(top, box.y - follower.margin)
            else if (box.y + box.height + follower.margin > area.contentY + area.height)
                area.contentY = Math.min(bottom, box.y + box.height + follower.margin - area.height)
        }
    }

    Connections {
        target: follower.Window.window
        function onActiveFocusItemChanged() {
            const focused = follower.Window.window ? follower.Window.window.activeFocusItem : null
            if (focused)
                follower.reveal(focused)
        }
    }
}
