import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quindle

// The address a phone opens, as text to select, then who has opened it and the firewall command
// that may keep phones out. Items given to it sit beside the address.
ColumnLayout {
    id: lines
    required property string address
    required property DesktopServices services
    // What a screen reader calls the address.
    required property string addressName
    // "已连接：…" once a phone has opened the page.
    property string connected: ""
    // The command that would let phones through this computer's firewall; "" when none is needed.
    property string firewallHint: ""
    // At most this many lines of the address show, the rest cut off; 0 shows it whole.
    property int maximumLines: 0
    // Names for tests and accessibility tools.
    property alias addressObjectName: field.objectName
    property alias connectedObjectName: connectedLine.objectName
    property alias firewallObjectName: firewall.objectName
    default property alias besideAddress: addressRow.data
    signal notify(string text)

    RowLayout {
        id: addressRow
        Layout.fillWidth: true
        spacing: 8
        ReadOnlyField {
            id: field
            Layout.fillWidth: true
            Layout.maximumHeight: lines.maximumLines > 0 ? metrics.lineSpacing * lines.maximumLines
                                                         : Infinity
            clip: lines.maximumLines > 0
            text: lines.address
            color: Theme.secondary
            Accessible.name: lines.addressName
        }
    }
    Label {
        id: connectedLine
        visible: lines.connected !== ""
        Layout.fillWidth: true
        text: lines.connected
        wrapMode: Text.Wrap
        font.pixelSize: Theme.caption
        color: Theme.green
        Accessible.name: text
        Accessible.ignored: !visible
    }
    FirewallCommand {
        id: firewall
        Layout.fillWidth: true
        command: lines.firewallHint
        services: lines.services
        onNotify: text => lines.notify(text)
    }
    FontMetrics {
        id: metrics
        font: field.font
    }
}
