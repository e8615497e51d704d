import QtQuick
import Tivolan.Design

// "Other ways to sign in" between two hairlines that share the width the text leaves.
Item {
    implicitHeight: label.implicitHeight

    Rectangle {
        anchors.left: parent.left
        anchors.right: label.left
        anchors.rightMargin: 19
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: AppColors.strokeSubtle
    }
    Text {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: qsTrId("auth.otherLogin")
        color: AppColors.labelSecondary
        font.pixelSize: 15
    }
    Rectangle {
        anchors.left: label.right
        anchors.leftMargin: 19
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: AppColors.strokeSubtle
    }
}
