import QtQuick
import Qt5Compat.GraphicalEffects
import Tivolan.Connection
import Tivolan.Design
import Tivolan.Home

// The modal card over the home screen while an attempt has failed or timed out: dismiss (also a
// click on the dimmed backdrop) or try again. It shows no technical detail; an attempt that left the
// proxy alone for a cause the person can act on (a full disk, another running Tivolan) says that
// cause under the title, as it stays until the person acts.
Item {
    id: alert

    required property VPNViewModel vpn

    readonly property int status: vpn.status
    readonly property string alertTitle: status === VPNStatus.ConnectionFailed ? qsTrId("connectionError.failed")
                                        : status === VPNStatus.ConnectionTimeout ? qsTrId("connectionError.timeout") : ""
    readonly property string alertBody: status === VPNStatus.ConnectionTimeout ? qsTrId("connectionError.timeoutBody")
                                                                               : vpn.connectionErrorDetail

    function dismissError() { alert.vpn.dismissConnectionError() }
    function retryConnection() { alert.vpn.retryConnectionFromError() }

    Rectangle {
        objectName: "connectionError.backdrop"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.6)
        MouseArea {
            anchors.fill: parent
            onClicked: alert.dismissError()
        }
    }

    Item {
        id: card
        anchors.centerIn: parent
        width: 330
        height: content.implicitHeight + 48

        // The software scene graph draws no shader effects: there the shadow is made of shapes.
        readonly property bool shadersDrawn: GraphicsInfo.api !== GraphicsInfo.Software
        SoftShadow {
            visible: !card.shadersDrawn
            anchors.fill: cardShape
            radius: 24
            spread: 50
            offsetY: 25
            strength: 0.25
        }
        DropShadow {
            visible: card.shadersDrawn
            anchors.fill: cardShape
            source: cardShape
            color: Qt.rgba(0, 0, 0, 0.25)
            radius: 50
            samples: 101
            verticalOffset: 25
            horizontalOffset: 0
        }
        Rectangle {
            id: cardShape
            anchors.fill: parent
            radius: 24
            color: AppColors.surfaceElevated
            border.width: 1
            border.color: AppColors.strokeSubtle
        }
        MouseArea { anchors.fill: parent }  // clicks on the card do not reach the backdrop

        Column {
            id: content
            x: 16
            y: 24
            width: parent.width - 32
            spacing: 24

            Column {
                width: parent.width
                spacing: 12
                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 24
                    height: 24
                    source: "qrc:/images/icon_popup_info.svg"
                    sourceSize.width: 48; sourceSize.height: 48
                }
                Column {
                    width: parent.width
                    spacing: 8
                    Text {
                        objectName: "connectionError.title"
                        textFormat: Text.PlainText
                        width: parent.width
                        text: alert.alertTitle
                        color: AppColors.labelPrimary
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                    Text {
                        objectName: "connectionError.body"
                        textFormat: Text.PlainText
                        visible: alert.alertBody !== ""
                        width: parent.width
                        text: alert.alertBody
                        color: AppColors.labelPrimary
                        font.pixelSize: 15
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }

            Row {
                width: parent.width
                spacing: 8
                PopupButton {
                    objectName: "connectionError.dismiss"
                    width: (parent.width - parent.spacing) / 2
                    title: qsTrId("connectionError.dismiss")
                    background: AppColors.surfaceElevated
                    onClicked: alert.dismissError()
                }
                PopupButton {
                    objectName: "connectionError.retry"
                    width: (parent.width - parent.spacing) / 2
                    title: qsTrId("connectionError.retry")
                    background: AppColors.primary
                    onClicked: alert.retryConnection()
                }
            }
        }
    }
}
