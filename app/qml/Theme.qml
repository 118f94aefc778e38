pragma Singleton
import QtQuick

// The window's colours and named text styles in one place.
QtObject {
    readonly property color accent: Qt.rgba(0.29, 0.30, 0.78, 1)
    readonly property color green: "#23a24d"

    readonly property SystemPalette palette: SystemPalette { colorGroup: SystemPalette.Active }
    readonly property color primary: palette.windowText
    readonly property color secondary: Qt.rgba(primary.r, primary.g, primary.b, 0.6)
    // The standard background of cards and rows, set apart from the window.
    readonly property color card: palette.base

    function tint(color, opacity) {
        return Qt.rgba(color.r, color.g, color.b, opacity)
    }

    // Named text styles, in pixels.
    readonly property int body: 14
    readonly property int callout: 13
    readonly property int headline: 14
    readonly property int caption: 12
    readonly property string monospace: "monospace"
}
