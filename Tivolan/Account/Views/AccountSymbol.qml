import QtQuick
import QtQuick.Shapes

// Our own line drawings of the symbols and icons of the account screens, tinted with `color`.
// `size` is the side of the square the drawing fills.
Shape {
    id: symbol

    property string name: "xmark"
    property real size: 16
    property color color: "white"
    property real lineWidth: Math.max(1.2, size / 11)

    implicitWidth: size
    implicitHeight: size
    antialiasing: true
    Accessible.ignored: true

    ShapePath {
        strokeColor: symbol.color
        strokeWidth: symbol.lineWidth
        fillColor: symbol.name === "crown" || symbol.name === "xmark.circle.fill" ? symbol.color : "transparent"
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.RoundJoin
        scale: Qt.size(symbol.size / 24, symbol.size / 24)
        PathSvg {
            // Drawn on a 24 x 24 grid.
            path: {
                switch (symbol.name) {
                case "chevron.right": return "M9,5 L16,12 L9,19"
                case "chevron.left": return "M15,5 L8,12 L15,19"
                case "chevron.down": return "M5,9 L12,16 L19,9"
                case "xmark.circle.fill": return "M12,2 A10,10 0 1 1 11.99,2 Z"
                case "person": return "M12,4 A4,4 0 1 1 11.99,4 M4,21 C4,15 8,13 12,13 C16,13 20,15 20,21"
                case "copy": return "M8,8 L20,8 L20,20 L8,20 Z M4,16 L4,4 L16,4"
                case "edit": return "M4,20 L4,16 L15,5 L19,9 L8,20 Z M13,7 L17,11"
                case "crown": return "M3,18 L4,7 L9,12 L12,5 L15,12 L20,7 L21,18 Z"
                case "phone": return "M7,2 L17,2 L17,22 L7,22 Z M10,18.5 L14,18.5"
                case "lock": return "M5,11 L19,11 L19,21 L5,21 Z M8,11 L8,7 C8,2 16,2 16,7 L16,11"
                case "language": return "M12,2 A10,10 0 1 1 11.99,2 M12,2 C7,7 7,17 12,22 C17,17 17,7 12,2 M2,12 L22,12"
                case "faq": return "M12,2 A10,10 0 1 1 11.99,2 M9,9 C9,5 15,5 15,9 C15,12 12,12 12,15 M12,18 L12,18.5"
                case "feedback": return "M3,5 L21,5 L21,19 L3,19 Z M3,5 L12,13 L21,5"
                case "share": return "M12,15 L12,3 M7,8 L12,3 L17,8 M5,12 L5,21 L19,21 L19,12"
                case "website": return "M3,11 L12,3 L21,11 M6,9 L6,21 L18,21 L18,9 M10,21 L10,15 L14,15 L14,21"
                case "about": return "M12,2 A10,10 0 1 1 11.99,2 M12,11 L12,17 M12,7 L12,7.5"
                case "eye": return "M2,12 C5,6 19,6 22,12 C19,18 5,18 2,12 Z M12,9 A3,3 0 1 1 11.99,9"
                case "eye.slash": return "M2,12 C5,6 19,6 22,12 C19,18 5,18 2,12 Z M12,9 A3,3 0 1 1 11.99,9 M4,4 L20,20"
                default: return "M6,6 L18,18 M18,6 L6,18"
                }
            }
        }
    }

    // The cross inside the filled circle.
    ShapePath {
        strokeColor: symbol.name === "xmark.circle.fill" ? "#101012" : "transparent"
        strokeWidth: symbol.lineWidth
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        scale: Qt.size(symbol.size / 24, symbol.size / 24)
        PathSvg { path: "M8.5,8.5 L15.5,15.5 M15.5,8.5 L8.5,15.5" }
    }
}
