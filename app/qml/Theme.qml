pragma Singleton
import QtQuick

// The window's colours and named text sizes in one place.
QtObject {
    readonly property color accent: Qt.rgba(0.29, 0.30, 0.78, 1)
    // Dark enough for 12 px text to read at 4.5 : 1 on the window, on the cards and on the LAN
    // card's tint.
    readonly property color green: "#15703a"

    readonly property SystemPalette palette: SystemPalette { colorGroup: SystemPalette.Active }
    readonly property color primary: palette.windowText
    readonly property color secondary: Qt.rgba(primary.r, primary.g, primary.b, 0.6)
    // The standard background of cards and rows, set apart from the window.
    readonly property color card: palette.base

    function tint(color, opacity) {
        return Qt.rgba(color.r, color.g, color.b, opacity)
    }

    // Named text sizes, in pixels, smallest first.
    readonly property int caption: 12
    readonly property int callout: 13
    readonly property int body: 14
    // A section's heading is as large as the text under it; its DemiBold weight sets it apart.
    readonly property int heading: body
    // The notice alert's title, a step above its message.
    readonly property int alertTitle: 15
    // The drop zone's call to drop files: large while the zone is empty, smaller above a list.
    readonly property int compactCallToAction: 17
    readonly property int callToAction: 22
    // A card's or a window's title.
    readonly property int title: 20
    // The application's name in the window's header.
    readonly property int appTitle: 25
    readonly property string monospace: "monospace"
}
