import QtQuick
import Tivolan.Design

// The 28-point round button behind the close and back symbols.
Item {
    id: button

    default property alias symbol: face.data
    signal clicked()

    implicitWidth: 28
    implicitHeight: 28
    Accessible.role: Accessible.Button

    Rectangle {
        id: face
        anchors.fill: parent
        radius: width / 2
        color: AppColors.surfaceElevated
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
