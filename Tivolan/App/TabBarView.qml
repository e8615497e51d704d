import QtQuick
import Tivolan.Design
import Tivolan.Controls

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

        Row {
            id: row
            x: 4
            y: 4
            width: capsule.width - 8
            height: 56

            Repeater {
                model: [
                    { icon: "tab_connect", selectedIcon: "tab_connect_selected", title: qsTrId("tab.connect") },
                    { icon: "tab_profile", selectedIcon: "tab_profile_selected", title: qsTrId("tab.profile") },
                ]
                delegate: PlainButton {
                    id: tabButton
                    required property var modelData
                    required property int index
                    readonly property bool selected: bar.selectedTab === index
                    objectName: "tab" + index
                    // Equal halves, whatever the titles' lengths.
                    width: row.width / 2
                    height: row.height

                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        visible: tabButton.selected
                        color: AppColors.primaryBackground
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.1)
                    }
                    // Icon over title, the pair centred in the button on whole pixels.
                    Image {
                        asynchronous: ImageDecoding.offThread
                        id: icon
                        x: Math.round((tabButton.width - width) / 2)
                        y: Math.round((tabButton.height - height - 4 - title.height) / 2)
                        width: 24
                        height: 24
                        sourceSize.width: 48; sourceSize.height: 48
                        // Template images tinted with the tab's state colour.
                        source: "image://tinted/"
                                + (tabButton.selected ? AppColors.primary : AppColors.labelSecondary).toString().substring(1)
                                + "/" + (tabButton.selected ? tabButton.modelData.selectedIcon : tabButton.modelData.icon)
                    }
                    Text {
                        id: title
                        x: Math.round((tabButton.width - width) / 2)
                        y: icon.y + icon.height + 4
                        textFormat: Text.PlainText
                        text: tabButton.modelData.title
                        color: tabButton.selected ? AppColors.labelPrimary : AppColors.labelSecondary
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                    onClicked: bar.tabPicked(index)
                }
            }
        }
    }
}
