import QtQuick
import Quindle

// A QR code on its white card, for a phone's camera. Without a code for the text the card is
// hidden and the address beside it still serves.
Rectangle {
    id: card
    required property string text
    required property real codeSize
    // What a screen reader says of the code.
    required property string description
    property alias codeName: code.objectName

    visible: code.available
    implicitWidth: codeSize + 2 * 10
    implicitHeight: codeSize + 2 * 10
    radius: 12
    color: "white"

    QrCode {
        id: code
        anchors.centerIn: parent
        width: card.codeSize
        height: card.codeSize
        text: card.text
        Accessible.role: Accessible.Graphic
        Accessible.name: card.description
    }
}
