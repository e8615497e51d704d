import QtQuick
import Tivolan.Design

// The membership pill: a clock and the membership label; leads to the membership offer.
Item {
    id: pill

    required property string richLabel
    signal clicked

    implicitHeight: Math.max(44, Math.min(54, label.implicitHeight + 16))
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        radius: 24
        color: Qt.rgba(0.169, 0.498, 1.0, 0.1)
    }
    Row {
        x: 20
        width: parent.width - 20 - 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Image {
            asynchronous: ImageDecoding.offThread
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            source: "qrc:/images/icon_timer_clock.svg"
            sourceSize.width: 32; sourceSize.height: 32
        }
        Text {
            id: label
            objectName: "home.membershipLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 16 - parent.spacing
            text: pill.richLabel
            textFormat: Text.RichText
            color: AppColors.labelPrimary
            font.pixelSize: 12
            wrapMode: Text.Wrap
            maximumLineCount: 2
            horizontalAlignment: Text.AlignLeft
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: pill.clicked()
    }
}
