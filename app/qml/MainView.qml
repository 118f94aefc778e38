import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QtQuick.Layouts
import Quindle

// The window's content: header, direction picker, the chosen panel, footer, and the notice alert.
Item {
    id: view
    required property TransferModel transfer
    required property LANReceiver receiver
    required property DesktopServices services

    objectName: "mainView"

    // Return and Enter press the button that has the keyboard, as Space does; a control that
    // takes them itself (a menu, the alert's button) keeps them.
    function pressFocused(event) {
        const focused = view.Window.window ? view.Window.window.activeFocusItem : null
        if (focused instanceof T.AbstractButton && focused.enabled) {
            // As a click does: a tab is chosen, then told.
            if (focused.checkable)
                focused.toggle()
            focused.clicked()
            event.accepted = true
        }
    }
    Keys.onReturnPressed: event => view.pressFocused(event)
    Keys.onEnterPressed: event => view.pressFocused(event)
    // 0 send, anything else receive.
    property int tab: 0
    // The alert is up exactly while a notice is present (not empty).
    property string notice: ""

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 28
        anchors.topMargin: 14
        anchors.bottomMargin: 16
        spacing: 12

        Header {
            Layout.fillWidth: true
            running: view.receiver.isRunning
        }

        DirectionPicker {
            Layout.fillWidth: true
            currentIndex: view.tab
            onCurrentIndexChanged: view.tab = currentIndex
        }

        SendPanel {
            visible: view.tab === 0
            Layout.fillWidth: true
            // Its natural height when there is room; when there is not, its pending list shrinks.
            Layout.fillHeight: true
            Layout.maximumHeight: implicitHeight
            transfer: view.transfer
            services: view.services
        }

        ScrollView {
            id: receiveScroll
            objectName: "receiveScroll"
            visible: view.tab !== 0
            Layout.fillWidth: true
            Layout.rightMargin: -barRoom
            readonly property real barRoom: 18
            Layout.fillHeight: true
            // Takes whatever height is left and scrolls the rest.
            Layout.preferredHeight: 0
            contentWidth: availableWidth
            // Shown whenever the panel is taller than the room it has: without overlay scroll
            // bars, nothing else tells that more lies below.
            ScrollBar.vertical: ScrollBar {
                parent: receiveScroll
                x: receiveScroll.width - width
                y: receiveScroll.topPadding
                height: receiveScroll.availableHeight
                policy: receiveScroll.contentHeight > receiveScroll.availableHeight ? ScrollBar.AlwaysOn
                                                                                    : ScrollBar.AlwaysOff
                Accessible.name: Texts.receivePanelName
            }
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

            ReceivePanel {
                // The scroll bar runs in the window's margin, beside the cards.
                width: receiveScroll.availableWidth - receiveScroll.barRoom
                viewHeight: receiveScroll.availableHeight
                receiver: view.receiver
                services: view.services
                onNotify: text => view.notice = text
            }
        }

        // Pushes the footer to the bottom under the send panel; it adds no gap of its own, so a
        // short window loses nothing to it.
        Item {
            visible: view.tab === 0
            Layout.fillHeight: true
            Layout.topMargin: -column.spacing
        }

        Footer {
            Layout.fillWidth: true
        }
    }

    RevealFocus {}

    NoticeAlert {
        message: view.notice
        onDismissed: view.notice = ""
    }
}
