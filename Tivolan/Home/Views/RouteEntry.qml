import QtQuick
import Tivolan.Design

// The route row: names the route in use and opens the node picker.
Item {
    id: entry

    required property string routeName
    required property bool showsError
    signal clicked

    implicitHeight: row.implicitHeight + 24
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: AppColors.primaryBackground
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
    }

    Row {
        id: row
        x: 16
        y: 12
        width: parent.width - 32
        spacing: 8

        Item {
            width: 32
            height: 32
            anchors.verticalCenter: parent.verticalCenter
            Canvas {
                anchors.fill: parent
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    const g = ctx.createLinearGradient(0, 0, width, height)
                    g.addColorStop(0, Qt.rgba(1.0, 0.447, 0.169, 0.2))
                    g.addColorStop(1, Qt.rgba(1.0, 0.604, 0.259, 0.2))
                    ctx.beginPath()
                    ctx.arc(width / 2, height / 2, width / 2, 0, 2 * Math.PI)
                    ctx.fillStyle = g
                    ctx.fill()
                }
            }
            Image {
                asynchronous: ImageDecoding.offThread
                anchors.centerIn: parent
                width: 16
                height: 16
                source: "qrc:/images/icon_lightning.svg"
                sourceSize.width: 32; sourceSize.height: 32
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 32 - 16 - (errorIcon.visible ? 20 + row.spacing : 0) - 2 * row.spacing
            spacing: 2
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: qsTrId("home.currentRoute")
                color: AppColors.labelSecondary
                font.pixelSize: 12
                elide: Text.ElideRight
            }
            Text {
                objectName: "home.routeName"
                textFormat: Text.PlainText
                width: parent.width
                text: entry.routeName
                color: AppColors.labelPrimary
                font.pixelSize: 15
                font.weight: Font.DemiBold
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        Image {

            asynchronous: ImageDecoding.offThread
            id: errorIcon
            objectName: "home.routeError"
            visible: entry.showsError
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            source: "qrc:/images/icon_info.svg"
            sourceSize.width: 40; sourceSize.height: 40
        }
        Image {
            asynchronous: ImageDecoding.offThread
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            source: "qrc:/images/icon_chevron_down.svg"
            sourceSize.width: 32; sourceSize.height: 32
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: entry.clicked()
    }
}
