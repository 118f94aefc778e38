import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Quindle

// Files or text dropped here, chosen with the button or pasted, join the pending list.
Item {
    id: zone
    required property TransferModel transfer
    readonly property bool targeted: dropArea.containsDrag
    readonly property alias chooseButton: choose
    // Once files are pending the zone gives its room to the list: no plane, no second line.
    property bool compact: false

    objectName: "dropZone"
    implicitHeight: content.implicitHeight + (compact ? 32 : 48)

    Rectangle {
        objectName: "dropZoneFill"
        anchors.fill: parent
        radius: 18
        color: Theme.tint(Theme.accent, zone.targeted ? 0.12 : 0.045)
    }

    Shape {
        id: frame
        anchors.fill: parent
        // The dashed border lies wholly inside the fill: inset by half its width.
        readonly property real line: 1.5
        readonly property real inset: line / 2
        readonly property real radius: 18

        ShapePath {
            id: border
            objectName: "dropZoneBorder"
            readonly property real r: frame.radius - frame.inset
            readonly property real i: frame.inset
            fillColor: "transparent"
            strokeColor: Theme.tint(Theme.accent, zone.targeted ? 0.8 : 0.25)
            strokeWidth: frame.line
            strokeStyle: ShapePath.DashLine
            // In units of the line width: 6 on, 5 off.
            dashPattern: [6 / frame.line, 5 / frame.line]
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin
            startX: border.i + border.r; startY: border.i
            PathLine { x: frame.width - border.i - border.r; y: border.i }
            PathArc { x: frame.width - border.i; y: border.i + border.r; radiusX: border.r; radiusY: border.r }
            PathLine { x: frame.width - border.i; y: frame.height - border.i - border.r }
            PathArc { x: frame.width - border.i - border.r; y: frame.height - border.i; radiusX: border.r; radiusY: border.r }
            PathLine { x: border.i + border.r; y: frame.height - border.i }
            PathArc { x: border.i; y: frame.height - border.i - border.r; radiusX: border.r; radiusY: border.r }
            PathLine { x: border.i; y: border.i + border.r }
            PathArc { x: border.i + border.r; y: border.i; radiusX: border.r; radiusY: border.r }
        }
    }

    ColumnLayout {
        id: content
        anchors.centerIn: parent
        width: parent.width
        spacing: 12

        Symbol {
            visible: !zone.compact
            Layout.alignment: Qt.AlignHCenter
            name: "paperplane-circle"
            color: Theme.accent
            size: 54
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: Texts.dropTitle
            font.pixelSize: zone.compact ? Theme.compactCallToAction : Theme.callToAction
            font.weight: Font.DemiBold
        }
        Label {
            visible: !zone.compact
            Layout.alignment: Qt.AlignHCenter
            text: Texts.dropDetail
            font.pixelSize: Theme.body
            color: Theme.secondary
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 10
            Button {
                id: choose
                objectName: "chooseButton"
                text: Texts.chooseFiles
                padding: 7
                horizontalPadding: 16
                font.pixelSize: Theme.body
                enabled: !zone.transfer.sharing
                onClicked: zone.transfer.choose()
            }
            Button {
                objectName: "pasteTextButton"
                text: Texts.pasteText
                padding: 7
                horizontalPadding: 16
                font.pixelSize: Theme.body
                enabled: !zone.transfer.sharing
                onClicked: Clipboard.paste(zone.transfer)
            }
        }
    }

    DropArea {
        id: dropArea
        anchors.fill: parent
        // Files, or else text: a text drag becomes a text item.
        keys: ["text/uri-list", "text/plain"]
        onDropped: drop => {
            if (zone.transfer.sharing || (drop.urls.length === 0 && !drop.hasText)) {
                drop.accepted = false
                return
            }
            zone.transfer.addPasted(drop.urls, drop.hasText ? drop.text : "")
            drop.accept(Qt.CopyAction)
        }
    }
}
