import QtQuick
import Tivolan.Design

// Closes the sheet: an "x" on the round button.
AuthCircleButton {
    Accessible.name: "close"
    Repeater {
        model: [45, -45]
        Rectangle {
            required property int modelData
            anchors.centerIn: parent
            width: 12
            height: 1.8
            radius: 0.9
            rotation: modelData
            color: AppColors.labelPrimary
            antialiasing: true
        }
    }
}
