import QtQuick
import QtQuick.Controls
import Quindle

// Asked when the window is closed while files arrive, wait paused or go to a phone: going on is
// the default (its button has the keyboard, Escape chooses it), quitting takes a deliberate choice.
Dialog {
    id: guard
    property string message
    signal quitChosen

    objectName: "closeGuard"
    // A screen reader names the dialog by what it asks.
    title: guard.message
    modal: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 80 : 440)
    padding: 22
    topPadding: 10
    bottomPadding: 6

    header: Label {
        text: Texts.appName
        padding: 22
        bottomPadding: 0
        font.pixelSize: Theme.headline + 1
        font.weight: Font.DemiBold
    }

    Label {
        objectName: "closeGuardMessage"
        width: parent.width
        text: guard.message
        wrapMode: Text.Wrap
        font.pixelSize: Theme.body
    }

    footer: DialogButtonBox {
        padding: 16
        spacing: 10
        alignment: Qt.AlignRight
        background: null
        Button {
            id: quitButton
            objectName: "quitAnywayButton"
            text: Texts.quitAnyway
            font.pixelSize: Theme.body
            horizontalPadding: 16
            onClicked: guard.quitChosen()
            Keys.onReturnPressed: guard.quitChosen()
            Keys.onEnterPressed: guard.quitChosen()
        }
        ProminentButton {
            id: keepButton
            objectName: "keepTransferringButton"
            text: Texts.keepTransferring
            onClicked: guard.close()
            Keys.onReturnPressed: guard.close()
            Keys.onEnterPressed: guard.close()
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

    onOpened: keepButton.forceActiveFocus()
}
