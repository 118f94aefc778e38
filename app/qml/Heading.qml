import QtQuick
import Quindle

// A title that a screen reader announces as a heading. A plain text, not a Label: Qt Quick
// Controls' Label makes itself static text again whenever accessibility comes on.
Text {
    color: Theme.primary
    font.weight: Font.DemiBold
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
