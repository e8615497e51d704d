import QtQuick
import Tivolan.Design

// The no-membership card: a crown and the offer text on a dark card with two decorations, the
// whole card one button.
Item {
    id: banner

    signal clicked

    implicitHeight: 69
    height: 69

    Item {
        id: card
        anchors.fill: parent
        // Cuts the decorations at the card's bottom and trailing edge. A rectangular clip: at the
        // home screen's width neither decoration reaches a rounded corner (they span 124 to 339
        // points of a card at least 360 wide).
        clip: true

        Rectangle {
            anchors.fill: parent
            radius: 18
            color: Qt.rgba(0.188, 0.180, 0.184, 1)
        }
        Image {
            asynchronous: ImageDecoding.offThread
            x: 124
            y: 0
            width: 135
            height: 75
            source: "qrc:/images/img_banner_decor_1.svg"
            sourceSize.width: 135; sourceSize.height: 75
        }
        Image {
            asynchronous: ImageDecoding.offThread
            x: 238
            y: 0
            width: 101
            height: 75
            source: "qrc:/images/img_banner_decor_2.svg"
            sourceSize.width: 101; sourceSize.height: 75
        }
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 17
            anchors.right: parent.right
            anchors.rightMargin: 17
            anchors.verticalCenter: parent.verticalCenter
            spacing: 9

            Image {

                asynchronous: ImageDecoding.offThread
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                source: "qrc:/images/icon_banner_crown.svg"
                sourceSize.width: 48; sourceSize.height: 48
            }
            Text {
                objectName: "banner.text"
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 24 - parent.spacing
                text: qsTrId("banner.noMembership")
                color: Qt.rgba(0.953, 0.843, 0.643, 1)
                font.pixelSize: 15
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: banner.clicked()
    }
}
