import QtQuick
import QtQuick.Shapes
import Tivolan.Design

// The picture of the load-failure view: a dim globe with a broken link mark.
Item {
    implicitWidth: 120
    implicitHeight: 120
    Accessible.ignored: true

    Rectangle {
        anchors.centerIn: parent
        width: 92
        height: 92
        radius: 46
        color: AppColors.surfaceElevated
    }
    NodeSymbol {
        anchors.centerIn: parent
        name: "globe"
        size: 64
        lineWidth: 3
        color: AppColors.labelSecondary
    }
    Rectangle {
        x: 74
        y: 74
        width: 30
        height: 30
        radius: 15
        color: AppColors.error
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: "!"
            font.pixelSize: 20
            font.weight: Font.Bold
            color: "white"
        }
    }
}
