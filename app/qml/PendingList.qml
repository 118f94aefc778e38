pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quindle

// The files and texts waiting to be sent, each removable, the whole list clearable.
ColumnLayout {
    id: list
    required property TransferModel transfer
    required property DesktopServices services
    // Where focus goes when the last row is removed.
    property Item focusWhenEmpty: null

    objectName: "pendingList"
    spacing: 8

    // After a row goes by the keyboard, the keyboard stays in the list: on the row that took its
    // place, else the one before it, else the control that adds files again. The rows are made
    // anew from the changed list, so the row at this index takes focus as it is made.
    property int focusIndex: -1

    function removeRow(url, index, hadFocus) {
        const left = list.transfer.files.length - 1
        list.focusIndex = hadFocus && left > 0 ? Math.min(index, left - 1) : -1
        list.transfer.removeFile(url)
        if (hadFocus && list.transfer.files.length === 0 && list.focusWhenEmpty)
            list.focusWhenEmpty.forceActiveFocus(Qt.TabFocusReason)
    }

    RowLayout {
        Heading {
            objectName: "pendingHeader"
            text: Texts.pendingHeader(list.transfer.files.length)
            font.pixelSize: Theme.heading
        }
        Item { Layout.fillWidth: true }
        Button {
            id: clear
            objectName: "clearButton"
            text: Texts.clearList
            flat: true
            font.pixelSize: Theme.body
            enabled: !list.transfer.sharing
            onClicked: {
                // The button goes with the list; the keyboard stays where files are added again.
                const hadFocus = clear.activeFocus
                // The ring only where the keyboard pressed it.
                const reason = clear.visualFocus ? Qt.TabFocusReason : Qt.OtherFocusReason
                list.transfer.clear()
                if (hadFocus && list.focusWhenEmpty)
                    list.focusWhenEmpty.forceActiveFocus(reason)
            }
        }
    }

    component PendingRow: RowCard {
        id: row
        required property url modelData
        required property int index
        // A text shows its first line, a file its name.
        readonly property bool isText: list.transfer.isText(modelData)
        readonly property string fileName: isText ? list.transfer.textLine(modelData)
                                                  : list.services.fileName(modelData)
        property alias removeButton: remove

        objectName: "pendingRow"
        // Clear of the scroll bar while it shows.
        width: ListView.view.width - (ListView.view.ScrollBar.vertical.visible ? ListView.view.ScrollBar.vertical.width + 4 : 0)
        implicitHeight: rowContent.implicitHeight + 18
        Accessible.name: row.fileName

        // Once the row is in the window, where focus can reach it.
        Timer {
            id: takeFocus
            interval: 0
            onTriggered: remove.forceActiveFocus(Qt.TabFocusReason)
        }
        Component.onCompleted: {
            if (row.index === list.focusIndex) {
                list.focusIndex = -1
                takeFocus.start()
            }
        }

        RowLayout {
            id: rowContent
            anchors.fill: parent
            anchors.margins: 9
            spacing: 10

            Symbol {
                objectName: "pendingTextSymbol"
                visible: row.isText
                name: "text"
                color: Theme.accent
                size: 28
                Accessible.ignored: true
            }
            Image {
                visible: !row.isText
                source: row.isText ? "" : list.services.fileIconSource(row.modelData)
                sourceSize.width: Math.ceil(28 * Screen.devicePixelRatio)
                sourceSize.height: Math.ceil(28 * Screen.devicePixelRatio)
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                Accessible.ignored: true
            }
            Label {
                objectName: "pendingName"
                Layout.fillWidth: true
                text: row.fileName
                // A pasted text is shown as it is, never read as markup.
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: Theme.body
            }
            ToolButton {
                id: remove
                objectName: "removeButton"
                icon.source: "qrc:/quindle/icons/xmark-circle.svg"
                // Faded while sharing, as a disabled control is drawn.
                icon.color: enabled ? Theme.secondary : Theme.tint(Theme.primary, 0.25)
                icon.width: 16
                icon.height: 16
                display: AbstractButton.IconOnly
                padding: 2
                background: Item {
                    implicitWidth: 20
                    implicitHeight: 20
                    FocusMark {
                        visible: remove.visualFocus
                        inset: -1
                        baseRadius: 10
                    }
                }
                Accessible.name: Texts.removeFile(row.fileName)
                enabled: !list.transfer.sharing
                onClicked: list.removeRow(row.modelData, row.index, remove.activeFocus)
            }
        }
    }

    ListView {
        id: rows
        objectName: "pendingRows"
        Layout.fillWidth: true
        // As tall as the rows when there is room, so a taller window shows more of them; where
        // the window is short, the list gives up height, down to half a row that scrolls.
        Layout.preferredHeight: contentHeight
        Layout.fillHeight: true
        Layout.maximumHeight: contentHeight
        Layout.minimumHeight: Math.min(contentHeight, rowHeight / 2)
        // Rows are all of one height.
        readonly property real rowHeight: count > 0 ? (contentHeight - (count - 1) * spacing) / count : 0
        clip: true
        spacing: 8
        boundsBehavior: Flickable.StopAtBounds
        model: list.transfer.files
        ScrollBar.vertical: ListScrollBar {
            list: rows
        }
        Accessible.role: Accessible.List
        Accessible.name: Texts.pendingHeader(list.transfer.files.length)

        delegate: PendingRow {}
    }
}
