import QtQuick
import QtQuick.Controls
import Quindle

// The modal alert through which the panels report the outcome of their own actions.
Dialog {
    id: alert
    property string message
    signal dismissed

    objectName: "noticeAlert"
    title: "Quindle"
    modal: true
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 80 : 420)

    Label {
        objectName: "noticeMessage"
        width: parent.width
        text: alert.message
        wrapMode: Text.Wrap
        font.pixelSize: Theme.body
    }

    footer: DialogButtonBox {
        Button {
            objectName: "noticeOkButton"
            text: "知道了"
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }

    // Every way of closing, the button or Escape, clears the notice.
    onAboutToHide: dismissed()
}
