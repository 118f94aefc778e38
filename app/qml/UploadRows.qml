import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quindle

// The uploads whose files are arriving now, one row each: the phone, the file, how far, how fast.
// A row whose phone went away stays, paused, with the bytes held, until it continues or goes.
// A few rows show at once; more scroll.
ListView {
    id: list
    // [{id, peer, name, progress, amount, speed, paused}], oldest first.
    property var uploads: []

    objectName: "uploadRows"
    visible: count > 0
    implicitHeight: Math.min(contentHeight, 3 * 32 + 2 * 6)
    clip: true
    spacing: 6
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentHeight > height
    model: uploads
    ScrollBar.vertical: ListScrollBar {
        list: list
    }
    Accessible.role: Accessible.List
    Accessible.name: Texts.uploadRowsName

    delegate: RowCard {
        id: row
        required property var modelData

        objectName: "uploadRow"
        width: ListView.view.width
        // A one-line row, rounded a little less than the taller ones.
        implicitHeight: 32
        radius: 8
        Accessible.name: modelData.paused ? Texts.pausedDescription(modelData.name, modelData.peer)
                                          : Texts.uploadDescription(modelData.name, modelData.peer)
        Accessible.description: modelData.amount + " · " + modelData.speed

        // One line, so that the first row still shows under the code in a window of the usual size.
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 10

            Symbol {
                name: "doc"
                size: 14
            }
            Label {
                objectName: "uploadRowName"
                Layout.fillWidth: true
                text: row.modelData.name
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: Theme.callout
            }
            ProgressBar {
                objectName: "uploadRowProgress"
                Layout.preferredWidth: 140
                from: 0
                to: 1
                value: row.modelData.progress
                opacity: row.modelData.paused ? 0.45 : 1
                Accessible.name: Texts.progressName(row.modelData.name)
            }
            Label {
                objectName: "uploadRowAmount"
                text: row.modelData.amount
                font.pixelSize: Theme.caption
                color: Theme.secondary
            }
            Label {
                objectName: "uploadRowSpeed"
                text: row.modelData.speed
                font.pixelSize: Theme.caption
                font.weight: row.modelData.paused ? Font.DemiBold : Font.Normal
                color: row.modelData.paused ? Theme.accent : Theme.secondary
            }
            Label {
                objectName: "uploadRowPeer"
                text: Texts.uploadFrom(row.modelData.peer)
                font.pixelSize: Theme.caption
                color: Theme.secondary
            }
        }
    }
}
