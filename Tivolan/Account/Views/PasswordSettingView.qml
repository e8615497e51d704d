import QtQuick
import QtQuick.Controls
import Tivolan.Design
import Tivolan.Account

// Setting a first password or changing it. The checks and the change are the model's; errors show
// in the screen's own toast at the bottom. It opens with its first field focused; Tab and Shift+Tab
// go round the fields.
FocusScope {
    id: screen

    required property PasswordSettingModel model
    signal back()

    readonly property bool changeMode: model.isChangeMode

    // Return in any field saves, as the button does; not again while a save runs.
    function submit() {
        if (!screen.model.isSaving)
            screen.model.save()
    }

    objectName: "password_setting_view"
    Component.onCompleted: (screen.changeMode ? oldField : newField).forceActiveFocus(Qt.OtherFocusReason)

    Rectangle {
        anchors.fill: parent
        color: AppColors.pageBackground
    }

    Connections {
        target: screen.model
        function onDismissRequested() { screen.back() }
    }

    Column {
        anchors.fill: parent
        spacing: 0

        Row {
            x: 16
            height: 14 + 34
            spacing: 12
            AbstractButton {
                objectName: "password_back"
                y: 14
                implicitWidth: 34; implicitHeight: 34
                background: Rectangle { radius: 17; color: AppColors.controlGrey }
                contentItem: Item {
                    AccountSymbol { anchors.centerIn: parent; name: "chevron.left"; size: 16; color: AppColors.labelPrimary }
                }
                onClicked: screen.back()
            }
            Text {
                textFormat: Text.PlainText
                y: 14
                height: 34
                verticalAlignment: Text.AlignVCenter
                text: screen.changeMode ? qsTrId("pwd.changeTitle") : qsTrId("pwd.setTitle")
                font.pixelSize: 17; font.weight: Font.DemiBold
                color: AppColors.labelPrimary
            }
        }

        Flickable {
            width: parent.width
            height: parent.height - 48
            contentHeight: form.implicitHeight + 24
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: form
                x: 16
                y: 24
                width: parent.width - 32
                spacing: 24

                Column {
                    width: parent.width
                    PasswordEntryField {
                        id: oldField
                        objectName: "password_old"
                        visible: screen.changeMode
                        nextField: newField
                        previousField: confirmField
                        width: parent.width
                        placeholder: qsTrId("pwd.oldPlaceholder")
                        onTextChanged: screen.model.oldPassword = text
                        onAccepted: screen.submit()
                    }
                    Item { width: 1; height: screen.changeMode ? 16 : 0 }
                    PasswordEntryField {
                        id: newField
                        objectName: "password_new"
                        nextField: confirmField
                        previousField: screen.changeMode ? oldField : confirmField
                        width: parent.width
                        placeholder: screen.changeMode ? qsTrId("pwd.newPlaceholder") : qsTrId("pwd.setTitle")
                        onTextChanged: screen.model.newPassword = text
                        onAccepted: screen.submit()
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width - 16
                        x: 16
                        topPadding: 8
                        wrapMode: Text.Wrap
                        text: qsTrId("pwd.hint")
                        font.pixelSize: 15
                        color: Qt.rgba(0.525, 0.525, 0.525, 1)
                    }
                    Item { width: 1; height: 16 }
                    PasswordEntryField {
                        id: confirmField
                        objectName: "password_confirm"
                        nextField: screen.changeMode ? oldField : newField
                        previousField: newField
                        width: parent.width
                        placeholder: qsTrId("pwd.confirmPlaceholder")
                        onTextChanged: screen.model.confirmPassword = text
                        onAccepted: screen.submit()
                    }
                }

                AbstractButton {
                    objectName: "password_save"
                    width: parent.width
                    height: 44
                    enabled: !screen.model.isSaving
                    opacity: screen.model.isSaving ? 0.6 : 1
                    background: Rectangle { radius: height / 2; color: AppColors.primary }
                    contentItem: Text {
                        text: qsTrId("pwd.save")
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 15; font.weight: Font.DemiBold
                        color: AppColors.labelPrimary
                    }
                    onClicked: screen.model.save()
                }
            }
        }
    }

    // The screen's own error toast.
    Rectangle {
        objectName: "password_toast"
        visible: !!screen.model.toast
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        width: Math.min(parent.width - 48, toastText.implicitWidth + 40)
        height: toastText.implicitHeight + 24
        radius: 12
        color: AppColors.surfaceElevated
        border.color: AppColors.error
        Text {
            id: toastText
            textFormat: Text.PlainText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, screen.width - 88)
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: screen.model.toast ? screen.model.toast.text : ""
            font.pixelSize: 14
            color: AppColors.labelPrimary
        }
    }
}
