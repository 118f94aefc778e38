pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quindle

// The computer's other usable addresses, offered beside the one in use. Shown only when there
// is a choice; choosing one asks the service to start over there.
Button {
    id: button
    // [{address, interfaceName, label}], first-ranked first.
    property var addresses: []
    // The address the service listens on now.
    property string current: ""
    signal chosen(string address)

    readonly property var others: addresses.filter(entry => entry.address !== current)

    objectName: "addressMenuButton"
    visible: others.length > 0
    text: Texts.otherAddress
    horizontalPadding: 10
    font.pixelSize: Theme.caption
    Accessible.description: Texts.otherAddressDescription
    onClicked: menu.open()

    Menu {
        id: menu
        objectName: "addressMenu"
        y: button.height
        // Inside the window, whatever the button's place and the addresses' length.
        margins: 8

        Repeater {
            model: button.others
            delegate: MenuItem {
                required property var modelData
                objectName: "addressMenuItem"
                text: modelData.label
                font.family: Theme.monospace
                onTriggered: {
                    // The list is made anew once the choice takes effect: close before that.
                    const address = modelData.address
                    menu.close()
                    button.chosen(address)
                }
            }
        }
    }
}
