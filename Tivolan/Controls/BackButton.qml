import QtQuick
import QtQuick.Controls.Basic
import Tivolan.Design

// The round back button of pages: a 34-point grey circle with a left chevron.
AbstractButton {
    implicitWidth: 34
    implicitHeight: 34
    Accessible.name: "back"

    background: Rectangle {
        radius: width / 2
        color: AppColors.controlGrey
    }
    contentItem: Item {
        Image {
            anchors.centerIn: parent
            width: 16
            height: 16
            sourceSize.width: 32; sourceSize.height: 32
            source: "qrc:/images/chevron_left.svg"
        }
    }
}
