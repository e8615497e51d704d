import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tivolan.Design
import Tivolan.Controls
import Tivolan.Shell

// The language page: one radio row per language in its own name. Picking another language switches
// the app at once and leaves the page; the marked row does nothing.
Item {
    id: root

    // The languages in order and which one is current (AppLanguage values).
    property var languages: []
    property int currentLanguage: 0
    // The row text of a language (its own name).
    property var nameOf: (language) => ""

    signal dismiss()
    signal languagePicked(int language)

    Rectangle {
        anchors.fill: parent
        color: AppColors.pageBackground
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 14
            BackButton {
                objectName: "languageBack"
                onClicked: root.dismiss()
            }
            Item { Layout.fillWidth: true }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 16
            implicitHeight: rows.implicitHeight + 16
            radius: 24
            color: AppColors.primaryBackground

            ColumnLayout {
                id: rows
                anchors.fill: parent
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 0

                Repeater {
                    model: root.languages
                    delegate: ColumnLayout {
                        id: entry
                        required property int modelData
                        required property int index
                        readonly property bool current: modelData === root.currentLanguage
                        Layout.fillWidth: true
                        spacing: 0

                        AbstractButton {
                            objectName: "languageRow" + entry.index
                            Layout.fillWidth: true
                            Layout.preferredHeight: 52
                            rightPadding: 4
                            contentItem: RowLayout {
                                spacing: 0
                                Text {
                                    textFormat: Text.PlainText
                                    text: root.nameOf(entry.modelData)
                                    color: AppColors.labelPrimary
                                    font.pixelSize: 15
                                }
                                Item { Layout.fillWidth: true }
                                Item {
                                    implicitWidth: 20
                                    implicitHeight: 20
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 10
                                        color: "transparent"
                                        border.width: 2
                                        border.color: entry.current ? AppColors.primary : Qt.rgba(0.525, 0.525, 0.525, 1)
                                    }
                                    Rectangle {
                                        objectName: "radioDot"
                                        anchors.centerIn: parent
                                        width: 10
                                        height: 10
                                        radius: 5
                                        visible: entry.current
                                        color: AppColors.primary
                                    }
                                }
                            }
                            onClicked: {
                                if (entry.current) return
                                root.languagePicked(entry.modelData)
                                root.dismiss()
                            }
                        }
                        LinkDivider {
                            objectName: "languageDivider" + entry.index
                            Layout.fillWidth: true
                            visible: entry.index < root.languages.length - 1
                        }
                    }
                }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
