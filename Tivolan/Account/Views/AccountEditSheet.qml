import QtQuick
import QtQuick.Controls
import Tivolan.Design
import Tivolan.Account

// The account card that slides up from the bottom: avatar, account ID with copy, log out and
// delete account. Closing is the presenter's (`dismissRequested`); the two actions close it
// through the view model.
Item {
    id: sheet

    required property ProfileViewModel profile
    signal dismissRequested()

    objectName: "account_edit_sheet"

    // Backdrop: a tap anywhere above the card closes it.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.6)
        MouseArea {
            objectName: "account_edit_backdrop"
            anchors.fill: parent
            onClicked: sheet.dismissRequested()
        }
    }

    Rectangle {
        id: card
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: body.implicitHeight
        color: AppColors.primaryBackground
        radius: 48
        border.color: Qt.rgba(1, 1, 1, 0.1)
        border.width: 1
        // Square bottom corners.
        Rectangle {
            anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
            anchors.leftMargin: 1; anchors.rightMargin: 1
            height: 48
            color: parent.color
        }
        MouseArea { anchors.fill: parent }  // taps on the card never reach the backdrop

        Column {
            id: body
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top

            Item {
                width: parent.width
                height: 24 + 28
                AbstractButton {
                    objectName: "account_edit_close"
                    anchors.right: parent.right
                    anchors.rightMargin: 24
                    anchors.bottom: parent.bottom
                    implicitWidth: 28; implicitHeight: 28
                    background: Rectangle { radius: 14; color: AppColors.surfaceElevated }
                    contentItem: Item {
                        AccountSymbol { anchors.centerIn: parent; name: "xmark"; size: 12; color: AppColors.labelPrimary }
                    }
                    onClicked: sheet.dismissRequested()
                }
            }

            Item { width: 1; height: 8 }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 120; height: 120; radius: 60
                color: AppColors.surfaceElevated
                AccountSymbol { anchors.centerIn: parent; name: "person"; size: 64; color: AppColors.primary }
            }

            Item { width: 1; height: 4 }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                height: 32
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTrId("profile.marlowIDPrefix")
                    font.pixelSize: 15; font.weight: Font.DemiBold
                    color: AppColors.labelPrimary
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: sheet.profile.marlowID
                    font.pixelSize: 15; font.weight: Font.DemiBold
                    color: AppColors.labelPrimary
                }
                AbstractButton {
                    objectName: "account_edit_copy"
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 20; implicitHeight: 20
                    contentItem: AccountSymbol { name: "copy"; size: 16; color: AppColors.labelSecondary }
                    onClicked: sheet.profile.copyID()
                }
            }

            Item { width: 1; height: 20 }
            Column {
                x: 16
                width: parent.width - 32
                spacing: 10
                AbstractButton {
                    objectName: "account_edit_logout"
                    width: parent.width
                    topPadding: 12; bottomPadding: 12
                    background: Rectangle { radius: height / 2; color: AppColors.surfaceElevated }
                    contentItem: Text {
                        text: qsTrId("profile.logout")
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: 15; font.weight: Font.DemiBold
                        color: AppColors.labelPrimary
                    }
                    onClicked: sheet.profile.logout()
                }
                AbstractButton {
                    objectName: "account_edit_delete"
                    width: parent.width
                    topPadding: 12; bottomPadding: 12
                    contentItem: Text {
                        text: qsTrId("profile.deleteAccount")
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: 15; font.weight: Font.DemiBold
                        color: AppColors.error
                    }
                    onClicked: sheet.profile.requestDeleteAccount()
                }
            }
            Item { width: 1; height: 56 }
        }
    }
}
