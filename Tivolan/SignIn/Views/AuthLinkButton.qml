import QtQuick
import Tivolan.Design

// A text link in the brand colour.
Text {
    id: link
    textFormat: Text.PlainText

    property string title
    signal clicked()

    text: title
    color: AppColors.primary
    font.pixelSize: 15
    font.weight: Font.DemiBold
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: link.clicked()

    MouseArea {
        anchors.fill: parent
        anchors.margins: -6
        cursorShape: Qt.PointingHandCursor
        onClicked: link.clicked()
    }
}
