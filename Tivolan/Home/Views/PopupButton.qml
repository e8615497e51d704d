import QtQuick
import Tivolan.Design

// A capsule button of the connection error popup; the whole capsule takes clicks.
Rectangle {
    id: button

    property string title
    property color background
    signal clicked

    height: 44
    radius: height / 2
    color: background
    Accessible.role: Accessible.Button
    Accessible.name: title

    Text {
        textFormat: Text.PlainText
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        text: button.title
        color: AppColors.labelPrimary
        font.pixelSize: 15
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
