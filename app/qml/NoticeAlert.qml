import QtQuick
import QtQuick.Controls
import Quindle

// The modal alert through which the panels report the outcome of their own actions. It is up
// exactly while there is a message; every way of closing it asks for the message to go.
Dialog {
    id: alert
    property string message
    signal dismissed

    onMessageChanged: message !== "" ? open() : close()

    objectName: "noticeAlert"
    // A screen reader names the alert by its title: what it says, not whose it is.
    title: alert.message
    modal: true
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 80 : 420)
    padding: 22
    topPadding: 10
    bottomPadding: 6

    header: Label {
        text: Texts.appName
        padding: 22
        bottomPadding: 0
        font.pixelSize: Theme.alertTitle
        font.weight: Font.DemiBold
    }

    Label {
        objectName: "noticeMessage"
        width: parent.width
        text: alert.message
        wrapMode: Text.Wrap
        font.pixelSize: Theme.body
    }

    footer: DialogButtonBox {
        padding: 16
        alignment: Qt.AlignRight
        background: null
        ProminentButton {
            id: okButton
            objectName: "noticeOkButton"
            text: Texts.noticeOk
            // Accepts by itself rather than by a button role: Qt 6.4's lint cannot resolve the
            // roles, which DialogButtonBox takes from a C++ helper outside its type information.
            onClicked: alert.accept()
            // The default button: Return and Enter press it.
            Keys.onReturnPressed: alert.accept()
            Keys.onEnterPressed: alert.accept()
        }
    }

    background: Rectangle {
        radius: 12
        color: Theme.palette.window
        border.color: Qt.darker(Theme.palette.window, 1.25)
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.22)
    }

    onOpened: okButton.forceActiveFocus()

    // Every way of closing, the button or Escape, clears the notice.
    onAboutToHide: dismissed()
}
