import QtQuick
import Tivolan.Design

// Goes one page back: a left chevron on the round button.
AuthCircleButton {
    Accessible.name: "back"
    Repeater {
        model: [-1, 1]
        Rectangle {
            required property int modelData
            x: 10.5
            y: 14 - height / 2 + modelData * 2.5
            width: 7.5
            height: 2
            radius: 1
            rotation: modelData * 45
            color: AppColors.labelPrimary
            antialiasing: true
        }
    }
}
