import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tivolan.Design
import Tivolan.App

// Stands in for the root view until the screens arrive; shows the tokens and switches language.
Item {
    id: root

    required property SettingsViewModel settings

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: HomeLayout.connectedGradientStops[0].location; color: HomeLayout.connectedGradientStops[0].color }
            GradientStop { position: HomeLayout.connectedGradientStops[1].location; color: HomeLayout.connectedGradientStops[1].color }
            GradientStop { position: HomeLayout.connectedGradientStops[2].location; color: HomeLayout.connectedGradientStops[2].color }
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 16

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: root.settings.appDisplayName
            color: AppColors.labelPrimary
            font.pixelSize: 34
            font.weight: Font.Bold
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            //: Headline of the start window before the main screens exist
            text: qsTrId("app.placeholder.title")
            color: AppColors.labelPrimary
            font.pixelSize: 20
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTrId("app.placeholder.subtitle")
            color: AppColors.labelSecondary
            font.pixelSize: 14
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 16
            implicitHeight: languageColumn.implicitHeight + 32
            radius: 14
            color: NodeSheetLayout.cardBackground
            border.color: AppColors.strokeSubtle

            ColumnLayout {
                id: languageColumn
                anchors.fill: parent
                anchors.margins: 16
                spacing: 10

                Text {
                    text: qsTrId("settings.language.title")
                    color: AppColors.labelTertiary
                    font.pixelSize: 13
                }
                Repeater {
                    model: root.settings.supportedLanguages
                    delegate: Button {
                        id: languageButton
                        required property int modelData
                        readonly property bool chosen: root.settings.currentLanguage === modelData
                        Layout.fillWidth: true
                        text: root.settings.rawValue(modelData)
                        onClicked: root.settings.currentLanguage = modelData
                        contentItem: Text {
                            text: languageButton.text
                            color: languageButton.chosen ? AppColors.windowBackground : AppColors.labelPrimary
                            horizontalAlignment: Text.AlignHCenter
                            font.pixelSize: 15
                        }
                        background: Rectangle {
                            radius: 10
                            color: languageButton.chosen ? AppColors.primary : AppColors.surfaceElevated
                            border.color: AuthFieldStrokeStyle.idle
                        }
                    }
                }
            }
        }

        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            Repeater {
                model: [AppColors.success, AppColors.warning, AppColors.error, AppColors.iconDisabled]
                delegate: Rectangle {
                    required property color modelData
                    width: 10
                    height: 10
                    radius: 5
                    color: modelData
                }
            }
        }

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: qsTrId("about.version").arg(root.settings.appVersion)
            color: AppColors.labelTertiary
            font.pixelSize: 12
        }
    }
}
