import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quindle

// The segmented control "传输方向": send (0) or receive (1).
RowLayout {
    property alias currentIndex: segments.currentIndex

    spacing: 12

    Label {
        text: Texts.direction
        font.pixelSize: Theme.body
    }

    TabBar {
        id: segments
        objectName: "directionPicker"
        Layout.fillWidth: true
        Accessible.name: Texts.direction
        padding: 2
        spacing: 2
        background: Rectangle {
            radius: 8
            color: Qt.darker(Theme.palette.window, 1.07)
        }

        // Two equal halves while each text fits in one; else the longer takes the room its text
        // needs and the other the rest. What the bar asks of the row is what the texts need, not
        // what it was given.
        contentWidth: sendTab.implicitWidth + spacing + receiveTab.implicitWidth
        readonly property real half: (availableWidth - spacing) / 2
        readonly property real sendWidth: sendTab.implicitWidth > half ? sendTab.implicitWidth
                                        : receiveTab.implicitWidth > half ? availableWidth - spacing - receiveTab.implicitWidth
                                        : half

        component Segment: TabButton {
            id: segment
            font.pixelSize: Theme.body
            padding: 4
            contentItem: Label {
                text: segment.text
                font: segment.font
                horizontalAlignment: Text.AlignHCenter
                color: Theme.primary
            }
            background: Rectangle {
                radius: 6
                color: segment.checked ? Theme.card : "transparent"
                border.color: segment.checked ? Qt.darker(Theme.palette.window, 1.18) : "transparent"

                // Inside the segment: the bar's own edge leaves no room around it.
                FocusMark {
                    visible: segment.visualFocus
                    inset: 1
                }
            }
        }

        Segment {
            id: sendTab
            objectName: "sendTab"
            width: segments.sendWidth
            text: Texts.sendToPhone
        }
        Segment {
            id: receiveTab
            objectName: "receiveTab"
            width: segments.availableWidth - segments.spacing - segments.sendWidth
            text: Texts.receiveTab
        }
    }
}
