import QtQuick
import QtQuick.Shapes

// Our own line drawings of the few symbols the picker uses: "xmark", "chevron.right", "globe".
// `size` is the symbol's font size; the drawing fills a square of that side.
Shape {
    id: symbol

    property string name: "xmark"
    property real size: 13
    property color color: "white"
    property real lineWidth: Math.max(1, size / 8)

    implicitWidth: size
    implicitHeight: size
    antialiasing: true
    Accessible.ignored: true

    ShapePath {
        strokeColor: symbol.color
        strokeWidth: symbol.lineWidth
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.RoundJoin
        PathSvg {
            path: {
                const s = symbol.size, i = s * 0.2
                switch (symbol.name) {
                case "chevron.right":
                    return `M${s * 0.35},${i} L${s * 0.68},${s / 2} L${s * 0.35},${s - i}`
                case "globe":
                    return `M${s / 2},${i / 2} A${s / 2 - i / 2},${s / 2 - i / 2} 0 1 1 ${s / 2 - 0.01},${i / 2}`
                         + ` M${s / 2},${i / 2} A${s * 0.2},${s / 2 - i / 2} 0 1 1 ${s / 2 - 0.01},${i / 2}`
                         + ` M${i / 2},${s / 2} L${s - i / 2},${s / 2}`
                         + ` M${s * 0.14},${s * 0.3} L${s * 0.86},${s * 0.3}`
                         + ` M${s * 0.14},${s * 0.7} L${s * 0.86},${s * 0.7}`
                default:
                    return `M${i},${i} L${s - i},${s - i} M${s - i},${i} L${i},${s - i}`
                }
            }
        }
    }
}
