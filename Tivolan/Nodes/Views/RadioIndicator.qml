import QtQuick
import Tivolan.Design

// The selection mark of a route row.
Item {
    property bool isSelected: false
    property bool isDisabled: false

    implicitWidth: 20
    implicitHeight: 20
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: isSelected ? AppColors.primary : isDisabled ? AppColors.strokeSubtle : AppColors.iconDisabled
    }
    Rectangle {
        visible: isSelected
        anchors.centerIn: parent
        width: 10
        height: 10
        radius: 5
        color: AppColors.primary
    }
}
