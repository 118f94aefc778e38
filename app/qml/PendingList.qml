pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quindle

// The files waiting to be sent, each removable, the whole list clearable.
ColumnLayout {
    id: list
    required property TransferModel transfer
    required property DesktopServices services

    objectName: "pendingList"
    spacing: 8

    RowLayout {
        Label {
            objectName: "pendingHeader"
            text: Texts.pendingHeader(list.transfer.files.length)
            font.pixelSize: Theme.headline
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "clearButton"
            text: Texts.clearList
            flat: true
            font.pixelSize: Theme.body
            enabled: !list.transfer.sharing
            onClicked: list.transfer.clear()
        }
    }

    ListView {
        objectName: "pendingRows"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(contentHeight, 130)
        // Where the window is short, the list gives up height, down to half a row that scrolls.
        Layout.fillHeight: true
        Layout.maximumHeight: Layout.preferredHeight
        Layout.minimumHeight: Math.min(Layout.preferredHeight, rowHeight / 2)
        // Rows are all of one height.
        readonly property real rowHeight: count > 0 ? (contentHeight - (count - 1) * spacing) / count : 0
        clip: true
        spacing: 8
        boundsBehavior: Flickable.StopAtBounds
        model: list.transfer.files
        ScrollBar.vertical: ScrollBar {}

        delegate: Rectangle {
            id: row
            required property url modelData
            readonly property string fileName: list.services.fileName(modelData)

            objectName: "pendingRow"
            width: ListView.view.width
            implicitHeight: rowContent.implicitHeight + 18
            radius: 9
            color: Theme.card

            RowLayout {
                id: rowContent
                anchors.fill: parent
                anchors.margins: 9
                spacing: 10

                Image {
                    source: list.services.fileIconSource(row.modelData)
                    sourceSize.width: 56
                    sourceSize.height: 56
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                }
                Label {
                    objectName: "pendingName"
                    Layout.fillWidth: true
                    text: row.fileName
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.pixelSize: Theme.body
                }
                ToolButton {
                    objectName: "removeButton"
                    icon.source: "qrc:/quindle/icons/xmark-circle.svg"
                    // Faded while sharing, as a disabled control is drawn.
                    icon.color: enabled ? Theme.secondary : Theme.tint(Theme.primary, 0.25)
                    icon.width: 16
                    icon.height: 16
                    display: AbstractButton.IconOnly
                    padding: 2
                    background: null
                    Accessible.name: Texts.removeFile(row.fileName)
                    enabled: !list.transfer.sharing
                    onClicked: list.transfer.removeFile(row.modelData)
                }
            }
        }
    }
}
