pragma Singleton
import QtQuick

// The palette of the dark interface. The four catalogue colours (text, accent, raised surface)
// are chosen for the dark window; the others are fixed sRGB values.
QtObject {
    readonly property color labelPrimary: "#F5F5F7"            // catalogue "TextPrimary"
    readonly property color labelSecondary: "#A1A1AA"          // catalogue "TextSecondary"
    readonly property color labelTertiary: Qt.rgba(0.6, 0.631, 0.686, 1)
    readonly property color primary: "#F2A63B"                 // catalogue "PrimaryButton"
    readonly property color surfaceElevated: "#242426"         // catalogue "SurfaceElevated"
    readonly property color strokeSubtle: Qt.rgba(1, 1, 1, 0.1)
    readonly property color error: Qt.rgba(1.0, 0.22, 0.235, 1)
    readonly property color success: Qt.rgba(0.0, 0.831, 0.573, 1)
    readonly property color warning: Qt.rgba(0.992, 0.78, 0.0, 1)
    readonly property color iconDisabled: Qt.rgba(0.525, 0.525, 0.525, 1)

    readonly property color primaryBackground: "#141416"       // catalogue "PrimaryBackground": cards, tab bar
    readonly property color pageBackground: "#0A0701"          // catalogue "PageBackground": behind pages
    readonly property color controlGrey: Qt.rgba(0.18, 0.18, 0.18, 1)  // round back buttons, link cards

    // Fill of the window behind every screen.
    readonly property color windowBackground: Qt.rgba(0.039, 0.027, 0.004, 1)
}
