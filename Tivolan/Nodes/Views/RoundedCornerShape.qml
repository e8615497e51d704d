import QtQuick
import Tivolan.Nodes
import QtQuick.Shapes

// A rectangle with only the chosen corners rounded (`corners`: NodeRules.topLeft | ...).
Shape {
    id: shape

    property real radius: 0
    property int corners: 15
    property color fillColor: "black"

    antialiasing: true

    ShapePath {
        strokeWidth: -1
        fillColor: shape.fillColor
        PathSvg { path: NodeRules.roundedCornerPath(shape.width, shape.height, shape.radius, shape.corners) }
    }
}
