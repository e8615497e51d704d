import QtQuick
import Tivolan.Design
import Tivolan.Animation

// The loading overlay: the looping "marlow_loading" animation on a small frosted card, optionally
// with "common.loading" under it and a dimmed backdrop that takes every click outside the card.
Item {
    id: root

    property real size: 80
    property bool showText: true
    property bool showBackdrop: true

    Rectangle {
        anchors.fill: parent
        visible: root.showBackdrop
        color: Qt.rgba(0, 0, 0, 0.6)
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    Item {
        id: card
        objectName: "loadingCard"
        anchors.centerIn: parent
        width: column.implicitWidth + 78
        height: column.implicitHeight + 48

        SoftShadow {
            anchors.fill: parent
            radius: 16
            spread: 50
            offsetY: 25
            strength: 0.25
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Qt.rgba(0.17, 0.17, 0.18, 0.92)  // the blur material beneath
            Rectangle {
                anchors.fill: parent
                radius: 16
                color: Qt.rgba(AppColors.primaryBackground.r, AppColors.primaryBackground.g, AppColors.primaryBackground.b, 0.7)
            }
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Column {
            id: column
            anchors.centerIn: parent
            spacing: 8

            PagAnimationView {
                objectName: "loadingAnimation"
                anchors.horizontalCenter: parent.horizontalCenter
                width: root.size
                height: root.size
                pagFileName: "marlow_loading"
                repeatCount: 0
                autoPlay: true
            }
            Text {
                objectName: "loadingText"
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.showText
                text: qsTrId("common.loading")
                color: AppColors.labelPrimary
                font.pixelSize: 17
                font.weight: Font.DemiBold
                font.letterSpacing: 0.4
            }
        }
    }
}
