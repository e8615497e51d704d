import QtQuick

// A soft shadow under a rounded card, drawn with a few widening translucent shapes so that it also
// renders without shader effects (headless pictures, the software scene graph).
Item {
    id: root

    property real radius: 16
    property real spread: 20
    property real offsetY: 8
    property real strength: 0.2

    Repeater {
        model: 5
        Rectangle {
            required property int index
            readonly property real grow: root.spread * (index + 1) / 5
            x: -grow / 2
            y: root.offsetY - grow / 2
            width: root.width + grow
            height: root.height + grow
            radius: root.radius + grow / 2
            color: Qt.rgba(0, 0, 0, root.strength / 5)
        }
    }
}
