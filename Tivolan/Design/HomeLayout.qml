pragma Singleton
import QtQuick

// The home screen's background while connected: warm at the top, flat dark in the lower half.
QtObject {
    readonly property color connectedTop: Qt.rgba(0.325, 0.173, 0.02, 1)
    readonly property color connectedBottom: Qt.rgba(0.039, 0.027, 0.004, 1)

    readonly property var connectedGradientStops: [
        { "location": 0.0, "color": connectedTop },
        { "location": 0.5, "color": connectedBottom },
        { "location": 1.0, "color": connectedBottom }
    ]
}
