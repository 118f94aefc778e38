pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quindle

// The texts phones sent, newest first: the first lines of each, always as plain text, a button
// that copies the whole text and, for a text that is a single web address, one that opens it.
// Nothing is opened without that click. Where the room is short the rows scroll inside the list.
ColumnLayout {
    id: block
    required property LANReceiver receiver
    required property DesktopServices services
    signal notify(string text)

    objectName: "receivedTexts"
    visible: receiver.texts.length > 0
    spacing: 8
    Accessible.role: Accessible.List
    Accessible.name: Texts.receivedTexts

    Heading {
        objectName: "receivedTextsTitle"
        text: Texts.receivedTexts
        font.pixelSize: Theme.heading
    }

    ListView {
        id: rows
        objectName: "textRows"
        Layout.fillWidth: true
        // As tall as its rows where there is room; in a short window down to about a row.
        Layout.preferredHeight: contentHeight
        Layout.fillHeight: true
        Layout.maximumHeight: contentHeight
        Layout.minimumHeight: Math.min(contentHeight, 60)
        clip: true
        spacing: 8
        boundsBehavior: Flickable.StopAtBounds
        model: block.receiver.texts
        ScrollBar.vertical: ListScrollBar {
            list: rows
        }

        delegate: RowCard {
            id: row
            required property string modelData
            readonly property string address: block.services.webAddress(row.modelData)
            readonly property string firstLine: row.modelData.trim().split("\n")[0].slice(0, 40)

            objectName: "textRow"
            // Clear of the scroll bar while it shows.
            width: ListView.view.width - (ListView.view.ScrollBar.vertical.visible ? ListView.view.ScrollBar.vertical.width + 4 : 0)
            implicitHeight: rowContent.implicitHeight + 18
            Accessible.name: row.firstLine

            RowLayout {
                id: rowContent
                anchors.fill: parent
                anchors.margins: 9
                spacing: 10

                Symbol {
                    name: "doc"
                    size: 14
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 3
                }
                // A long text is laid out only as far as its preview reaches.
                Label {
                    objectName: "textPreview"
                    Layout.fillWidth: true
                    text: row.modelData.slice(0, 600)
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font.pixelSize: Theme.body
                }
                Button {
                    objectName: "openTextButton"
                    visible: row.address !== ""
                    text: Texts.openAddress
                    horizontalPadding: 12
                    font.pixelSize: Theme.body
                    Layout.alignment: Qt.AlignTop
                    Accessible.name: Texts.openAddressName(row.address)
                    onClicked: {
                        const failure = block.services.openWebAddress(row.address)
                        if (failure)
                            block.notify(failure)
                    }
                }
                Button {
                    id: copyTextButton
                    objectName: "copyTextButton"
                    text: Texts.copyText
                    horizontalPadding: 12
                    font.pixelSize: Theme.body
                    Layout.alignment: Qt.AlignTop
                    Accessible.name: Texts.copyTextName(row.firstLine)
                    onClicked: {
                        block.services.copyText(row.modelData)
                        copied.show(Texts.textCopied)
                    }
                    CopiedNote {
                        id: copied
                        button: copyTextButton
                    }
                }
            }
        }
    }
}
