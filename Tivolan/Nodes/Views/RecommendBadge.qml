import QtQuick
import Tivolan.Design

// Marks the recommended group.
Rectangle {
    objectName: "node.recommendBadge"
    implicitWidth: label.implicitWidth + 16
    implicitHeight: 20
    radius: 6
    color: AppColors.primary

    Text {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: qsTrId("nodes.recommend")
        font.pixelSize: 12
        color: "white"
    }
}
