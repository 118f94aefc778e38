pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quindle

// The files this run received, newest first: the name each was stored under, its size, when it
// came and from which phone. Enter or a double click opens a file; its button shows it in its
// folder. Where the room is short the rows scroll inside the list.
ColumnLayout {
    id: block
    required property LANReceiver receiver
    required property DesktopServices services
    signal notify(string text)

    readonly property ReceivedFiles files: receiver.receivedFiles

    objectName: "receivedFiles"
    visible: files.count > 0
    spacing: 8

    function open(url) {
        const failure = block.services.openFile(url)
        if (failure)
            block.notify(failure)
    }

    Label {
        objectName: "receivedFilesTitle"
        text: Texts.receivedFilesTitle
        font.pixelSize: Theme.heading
        font.weight: Font.DemiBold
    }

    // At most twenty rows, all made: a Repeater keeps its items in the model's order, which is
    // the order Tab follows, where a ListView would put the row of a file that came last.
    Flickable {
        id: rows
        objectName: "receivedFileRows"
        Layout.fillWidth: true
        // As tall as its rows where there is room; in a short window down to a row and a half.
        Layout.preferredHeight: contentHeight
        Layout.fillHeight: true
        Layout.maximumHeight: contentHeight
        Layout.minimumHeight: Math.min(contentHeight, 1.5 * 44 + column.spacing)
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ListScrollBar {
            list: rows
        }
        Accessible.role: Accessible.List
        Accessible.name: Texts.receivedFilesTitle

        Column {
            id: column
            width: rows.width
            spacing: 6

            Repeater {
                model: block.files

                delegate: RowCard {
                    id: row
                    required property url url
                    required property string name
                    required property string size
                    required property string time
                    required property string peer
                    required property string description

                    objectName: "receivedFileRow"
                    // Clear of the scroll bar while it shows.
                    width: column.width - (rows.ScrollBar.vertical.visible ? rows.ScrollBar.vertical.width + 4 : 0)
                    implicitHeight: 44
                    activeFocusOnTab: true
                    Accessible.name: row.description
                    Accessible.description: Texts.openFileHint
                    // Only the row's own keys: Return on its button is the button's.
                    Keys.onReturnPressed: event => row.activated(event)
                    Keys.onEnterPressed: event => row.activated(event)

                    function activated(event) {
                        event.accepted = row.activeFocus
                        if (row.activeFocus)
                            block.open(row.url)
                    }

                    FocusMark {
                        visible: row.activeFocus
                        inset: 1
                        baseRadius: 9
                    }
                    // Under the row's content, so that a click on its button stays the button's.
                    MouseArea {
                        anchors.fill: parent
                        onDoubleClicked: block.open(row.url)
                    }

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 8
                        spacing: 10

                        Image {
                            source: block.services.fileIconSource(row.url)
                            sourceSize.width: Math.ceil(24 * Screen.devicePixelRatio)
                            sourceSize.height: Math.ceil(24 * Screen.devicePixelRatio)
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            Accessible.ignored: true
                        }
                        Label {
                            objectName: "receivedFileName"
                            Layout.fillWidth: true
                            text: row.name
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                            font.pixelSize: Theme.body
                        }
                        Label {
                            objectName: "receivedFileSize"
                            text: row.size
                            font.pixelSize: Theme.caption
                            color: Theme.secondary
                        }
                        Label {
                            objectName: "receivedFileTime"
                            text: row.time
                            font.pixelSize: Theme.caption
                            color: Theme.secondary
                        }
                        Label {
                            objectName: "receivedFilePeer"
                            text: Texts.uploadFrom(row.peer)
                            font.pixelSize: Theme.caption
                            color: Theme.secondary
                        }
                        Button {
                            objectName: "revealFileButton"
                            text: Texts.revealFile
                            horizontalPadding: 10
                            padding: 4
                            font.pixelSize: Theme.callout
                            Accessible.name: Texts.revealFileName(row.name)
                            Keys.onReturnPressed: clicked()
                            Keys.onEnterPressed: clicked()
                            onClicked: block.services.reveal(row.url)
                        }
                    }
                }
            }
        }
    }
}
