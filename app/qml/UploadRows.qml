import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quindle

// The uploads whose files are arriving now, one row each: the phone, the file, how far, how fast.
// A row whose phone went away stays, paused, with the bytes held, until it continues or goes. A
// saved file's row stays a few seconds, marked done, under the name the file was stored under.
// A few rows show at once; more scroll.
ListView {
    id: list
    // Rows of {uploadId, peer, name, progress, amount, speed, paused, saved, description}, oldest
    // first, changed in place.
    property var uploads: null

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
        // Counted in rows: the list's height follows its content a moment later, and a bar shown for
        // that moment would fade out over the next frames.
        policy: list.count > 3 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }
    Accessible.role: Accessible.List
    Accessible.name: Texts.uploadRowsName

    delegate: RowCard {
        id: row
        required property string peer
        required property string name
        required property real progress
        required property string amount
        required property string speed
        required property bool paused
        required property bool saved
        required property string description

        objectName: "uploadRow"
        width: ListView.view.width
        // A one-line row, rounded a little less than the taller ones.
        implicitHeight: 32
        radius: 8
        Accessible.name: row.description
        Accessible.description: row.amount + " · " + row.speed

        // One line, so that the first row still shows under the code in a window of the usual size.
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 10

            Symbol {
                objectName: "uploadRowSymbol"
                name: row.saved ? "checkmark-circle" : "doc"
                color: row.saved ? Theme.green : Theme.secondary
                size: 14
            }
            Label {
                objectName: "uploadRowName"
                Layout.fillWidth: true
                text: row.name
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: Theme.callout
            }
            ProgressBar {
                objectName: "uploadRowProgress"
                Layout.preferredWidth: 140
                from: 0
                to: 1
                value: row.progress
                opacity: row.paused ? 0.45 : 1
                Accessible.name: Texts.progressName(row.name)
            }
            Label {
                objectName: "uploadRowAmount"
                text: row.amount
                font.pixelSize: Theme.caption
                color: Theme.secondary
            }
            Label {
                objectName: "uploadRowSpeed"
                text: row.speed
                font.pixelSize: Theme.caption
                font.weight: row.paused || row.saved ? Font.DemiBold : Font.Normal
                color: row.saved ? Theme.green : row.paused ? Theme.accent : Theme.secondary
            }
            Label {
                objectName: "uploadRowPeer"
                text: Texts.uploadFrom(row.peer)
                font.pixelSize: Theme.caption
                color: Theme.secondary
            }
        }
    }
}
