import QtQuick
import QtQuick.Controls
import Quindle

// The receive panel's two pages once something came: how to receive (0), what was received (1).
TabBar {
    id: pages
    // How many files and texts came; the second page's label counts them.
    required property int arrivals

    objectName: "receivePages"
    Accessible.name: Texts.receiveTab
    padding: 2
    spacing: 2
    background: Rectangle {
        radius: 8
        color: Qt.darker(Theme.palette.window, 1.07)
    }

    component Page: TabButton {
        id: page
        font.pixelSize: Theme.body
        padding: 4
        contentItem: Label {
            text: page.text
            font: page.font
            horizontalAlignment: Text.AlignHCenter
            color: Theme.primary
        }
        background: Rectangle {
            radius: 6
            color: page.checked ? Theme.card : "transparent"
            border.color: page.checked ? Qt.darker(Theme.palette.window, 1.18) : "transparent"

            FocusMark {
                visible: page.visualFocus
                inset: 1
            }
        }
    }

    Page {
        objectName: "receiveWaysTab"
        text: Texts.receiveWays
    }
    Page {
        objectName: "receivedTab"
        text: Texts.receivedTab(pages.arrivals)
    }
}
