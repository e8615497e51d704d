import QtQuick
import Tivolan.Design
import Tivolan.SignIn

// The two-tab switch of the e-mail login page: password and code (AuthViewModel.LoginMode).
Rectangle {
    id: tabs

    property int selection: AuthViewModel.Password
    signal selected(int mode)

    implicitHeight: 54
    radius: 16
    color: AppColors.primaryBackground
    border.width: 1
    border.color: AppColors.strokeSubtle

    Row {
        anchors.fill: parent
        anchors.margins: 4
        Repeater {
            model: [{ "mode": AuthViewModel.Password, "name": "password", "key": "auth.tabPassword" },
                    { "mode": AuthViewModel.Code, "name": "code", "key": "auth.tabCode" }]
            Item {
                id: tab
                required property var modelData
                readonly property bool isSelected: tabs.selection === modelData.mode
                objectName: "auth.tab." + modelData.name
                width: (tabs.width - 8) / 2
                height: 44
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    anchors.fill: parent
                    radius: 14
                    visible: tab.isSelected
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Qt.rgba(1.0, 0.447, 0.169, 0.2) }
                        GradientStop { position: 1; color: Qt.rgba(1.0, 0.604, 0.259, 0.2) }
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: qsTrId(tab.modelData.key)
                    color: tab.isSelected ? AppColors.primary : AppColors.labelSecondary
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: tabs.selected(tab.modelData.mode)
                }
            }
        }
    }
}
