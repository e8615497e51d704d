pragma Singleton
import QtQuick

QtObject {
    readonly property color cardBackground: Qt.rgba(26 / 255, 26 / 255, 26 / 255, 1)
    // Heights of the three bars of the signal indicator, shortest first.
    readonly property var signalBarHeights: [4, 8, 12]
}
