import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QtQuick.Layouts
import Quindle

// A running LAN share: the download address as a QR code and as text, the items with their
// download counts, and the two ways to end it. Closing the window ends the share too.
ApplicationWindow {
    id: window
    required property ShareSession session
    required property DesktopServices services
    // Whether a host firewall may keep phones from the share's port; none in tests that do not ask.
    property FirewallCheck firewall: null

    objectName: "shareWindow"
    title: Texts.sendToPhone
    flags: Qt.Dialog
    // Kept above the main window but not blocking it: closing the main window still quits, which
    // ends the share. The main window's controls that would change the list are off meanwhile.
    modality: Qt.NonModal
    width: 560
    height: content.implicitHeight + 2 * 28
    // Narrower only as far as the buttons and the code beside the address leave room for.
    minimumWidth: Math.max(480, content.Layout.minimumWidth + 2 * 28)
    minimumHeight: height
    maximumHeight: height

    palette.highlight: Theme.accent
    palette.highlightedText: "white"

    onClosing: session.close()

    Connections {
        target: window.session
        function onActiveChanged() {
            if (!window.session.active)
                window.close()
        }
    }

    // The notice the window's own actions raise; empty while none is up.
    property string notice: ""

    // Return presses the button that has the keyboard, and "完成" when none has.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: !alert.visible
        onActivated: {
            const focused = window.activeFocusItem
            if (focused instanceof T.AbstractButton)
                focused.clicked()
            else
                window.session.finish()
        }
    }
    Shortcut {
        sequence: "Esc"
        enabled: !alert.visible
        onActivated: window.session.cancel()
    }

    RevealFocus {}

    NoticeAlert {
        id: alert
        message: window.notice
        onDismissed: window.notice = ""
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 28
        spacing: 16

        Heading {
            Layout.fillWidth: true
            text: Texts.shareScan
            wrapMode: Text.Wrap
            font.pixelSize: Theme.title
        }
        Label {
            Layout.fillWidth: true
            text: Texts.shareDetail
            wrapMode: Text.Wrap
            font.pixelSize: Theme.body
            color: Theme.secondary
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 22

            QrCard {
                codeName: "shareQrCode"
                codeSize: 160
                text: window.session.address
                description: Texts.shareCodeDescription
                border.color: Theme.tint(Theme.primary, 0.1)
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 10

                AddressLines {
                    Layout.fillWidth: true
                    spacing: 10
                    address: window.session.address
                    addressName: Texts.shareAddressName
                    addressObjectName: "shareAddress"
                    services: window.services
                    connected: window.session.connected
                    connectedObjectName: "shareConnectedLine"
                    firewallHint: window.firewall ? window.firewall.hint : ""
                    firewallObjectName: "shareFirewallHint"
                    onNotify: text => window.notice = text

                    AddressMenu {
                        Layout.alignment: Qt.AlignTop
                        addresses: window.session.addresses
                        current: window.session.host
                        onChosen: address => window.session.useAddress(address)
                    }
                }
                Button {
                    id: copyAddress
                    objectName: "copyAddressButton"
                    text: Texts.copyShareAddress
                    icon.source: "qrc:/quindle/icons/doc-on-doc.svg"
                    font.pixelSize: Theme.body
                    onClicked: {
                        window.services.copyText(window.session.address)
                        copied.show(Texts.shareAddressCopied)
                    }
                    CopiedNote {
                        id: copied
                        button: copyAddress
                    }
                }
            }
        }

        ListView {
            id: rows
            objectName: "shareRows"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 4 * 46 + 3 * 8)
            clip: true
            spacing: 8
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            model: window.session.items
            ScrollBar.vertical: ListScrollBar {
                list: rows
            }
            Accessible.role: Accessible.List
            Accessible.name: Texts.shareRowsName

            delegate: RowCard {
                id: row
                required property string name
                required property string sizeText
                required property bool isFolder
                required property bool isText
                required property int downloads
                required property bool sizePending

                objectName: "shareRow"
                width: ListView.view.width
                implicitHeight: 46
                required property int index

                // Each row is a stop of the Tab order. The next row may not be made yet, out of
                // view: Tab brings it into view first, so the keyboard reaches every row.
                activeFocusOnTab: true
                Keys.onTabPressed: event => row.step(event, 1)
                Keys.onBacktabPressed: event => row.step(event, -1)
                function step(event, by) {
                    const next = row.index + by
                    event.accepted = false
                    if (next < 0 || next >= rows.count)
                        return
                    rows.positionViewAtIndex(next, ListView.Contain)
                    const item = rows.itemAtIndex(next)
                    if (item) {
                        item.forceActiveFocus(by > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                        event.accepted = true
                    }
                }

                FocusMark {
                    visible: row.activeFocus
                    inset: 1
                    baseRadius: 9
                }
                Accessible.name: row.name
                Accessible.description: row.downloads > 0 ? row.sizeText + " · " + Texts.downloadCount(row.downloads)
                                                          : row.sizeText

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 10

                    Symbol {
                        Accessible.ignored: true
                        name: row.isText ? "text" : row.isFolder ? "folder" : "doc"
                        size: 18
                    }
                    Label {
                        objectName: "shareRowName"
                        Layout.fillWidth: true
                        text: row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font.pixelSize: Theme.body
                    }
                    Label {
                        objectName: "shareRowDownloads"
                        visible: row.downloads > 0
                        text: Texts.downloadCount(row.downloads)
                        font.pixelSize: Theme.caption
                        color: Theme.green
                    }
                    // A folder's size is still being added up.
                    BusyIndicator {
                        objectName: "shareRowSizePending"
                        visible: row.sizePending
                        running: row.sizePending
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                        padding: 0
                        Accessible.name: Texts.sizeCounting
                    }
                    Label {
                        objectName: "shareRowSize"
                        text: row.sizeText
                        font.pixelSize: Theme.caption
                        color: Theme.secondary
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 10

            Item { Layout.fillWidth: true }
            Button {
                objectName: "shareCancelButton"
                text: Texts.cancel
                // One height with "完成" beside it.
                Layout.fillHeight: true
                padding: 7
                horizontalPadding: 16
                font.pixelSize: Theme.body
                onClicked: window.session.cancel()
            }
            ProminentButton {
                objectName: "shareDoneButton"
                text: Texts.done
                Layout.fillHeight: true
                highlighted: true
                onClicked: window.session.finish()
            }
        }
    }
}
