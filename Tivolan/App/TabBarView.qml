import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tivolan.Design

// The floating tab bar: one button per tab (connect, profile) on a capsule at the bottom.
Item {
    id: bar

    property int selectedTab: 0
    signal tabPicked(int tab)

    implicitHeight: capsule.height + 8

    Rectangle {
        id: capsule
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        height: 56 + 8
        radius: height / 2
        color: AppColors.primaryBackground
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)

        RowLayout {
            anchors.fill: parent
            anchors.margins: 4
            spacing: 0

            Repeater {
                model: [
                    { icon: "tab_connect", selectedIcon: "tab_connect_selected", title: qsTrId("tab.connect") },
                    { icon: "tab_profile", selectedIcon: "tab_profile_selected", title: qsTrId("tab.profile") },
                ]
                delegate: AbstractButton {
                    id: tabButton
                    required property var modelData
                    required property int index
                    readonly property bool selected: bar.selectedTab === index
                    objectName: "tab" + index
                    // Equal halves, whatever the titles' lengths.
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 56
                    background: Rectangle {
                        radius: height / 2
                        visible: tabButton.selected
                        color: AppColors.primaryBackground
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.1)
                    }
                    contentItem: ColumnLayout {
                        spacing: 4
                        Item { Layout.fillHeight: true }
                        Image {
                            Layout.alignment: Qt.AlignHCenter
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            sourceSize.width: 48; sourceSize.height: 48
                            // Template images tinted with the tab's state colour.
                            source: "image://tinted/"
                                    + (tabButton.selected ? AppColors.primary : AppColors.labelSecondary).toString().substring(1)
                                    + "/" + (tabButton.selected ? tabButton.modelData.selectedIcon : tabButton.modelData.icon)
                        }
                        Text {
                            textFormat: Text.PlainText
                            Layout.alignment: Qt.AlignHCenter
                            text: tabButton.modelData.title
                            color: tabButton.selected ? AppColors.labelPrimary : AppColors.labelSecondary
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                        Item { Layout.fillHeight: true }
                    }
                    onClicked: bar.tabPicked(index)
                }
            }
        }
    }
}
