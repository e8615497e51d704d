import QtQuick
import QtQuick.Shapes

// A panel whose top corners are quadratic curves with the corner as control point; the bottom
// corners stay square and the radius is not clamped.
Shape {
    id: shape
    property real radius: 48
    property color fillColor: "#2E2E2E"

    ShapePath {
        fillColor: shape.fillColor
        strokeWidth: -1
        startX: 0; startY: shape.height
        PathLine { x: 0; y: shape.radius }
        PathQuad { x: shape.radius; y: 0; controlX: 0; controlY: 0 }
        PathLine { x: shape.width - shape.radius; y: 0 }
        PathQuad { x: shape.width; y: shape.radius; controlX: shape.width; controlY: 0 }
        PathLine { x: shape.width; y: shape.height }
    }
}
