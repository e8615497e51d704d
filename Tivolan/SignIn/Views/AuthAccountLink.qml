import QtQuick
import Tivolan.Design

// One line of two texts: a question in grey and the action in the brand colour.
Item {
    id: link

    property string question
    property string action
    signal clicked()

    implicitHeight: line.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: question + action

    Text {
        id: line
        anchors.horizontalCenter: parent.horizontalCenter
        textFormat: Text.StyledText
        font.pixelSize: 15
        color: AppColors.labelSecondary
        text: link.question.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "<font color=\"" + AppColors.primary
              + "\"><b>" + link.action.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</b></font>"
    }
    MouseArea {
        anchors.fill: line
        anchors.margins: -6
        cursorShape: Qt.PointingHandCursor
        onClicked: link.clicked()
    }
}
