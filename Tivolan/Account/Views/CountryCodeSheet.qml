import QtQuick
import QtQuick.Controls
import Tivolan.Design
import Tivolan.Account

// The area-code picker: one row per code, the current one marked. Picking or closing is reported;
// the presenter selects and closes.
Rectangle {
    id: sheet

    property var codes: []
    property string selectedCode: ""
    property int language: 0
    signal picked(string code)
    signal closeRequested()

    objectName: "countryCodeSheet"
    implicitHeight: header.height + Math.min(list.contentHeight, 420) + 34
    color: AppColors.surfaceElevated
    radius: 48
    Rectangle {  // square bottom corners
        anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
        height: 48; color: parent.color
    }

    Item {
        id: header
        width: parent.width
        height: 24 + 28 + 16
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            y: 24
            height: 28
            verticalAlignment: Text.AlignVCenter
            text: qsTrId("phoneBind.areaCodeTitle")
            font.pixelSize: 17; font.weight: Font.DemiBold
            color: AppColors.labelPrimary
        }
        AbstractButton {
            objectName: "countryCodeSheet.close"
            anchors.right: parent.right
            anchors.rightMargin: 24
            y: 24
            implicitWidth: 28; implicitHeight: 28
            background: Rectangle { radius: 14; color: Qt.rgba(1, 1, 1, 0.08) }
            contentItem: Item {
                AccountSymbol { anchors.centerIn: parent; name: "xmark"; size: 12; color: AppColors.labelSecondary }
            }
            onClicked: sheet.closeRequested()
        }
    }

    ListView {
        id: list
        anchors.top: header.bottom
        x: 24
        width: parent.width - 48
        height: Math.min(contentHeight, 420)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: sheet.codes
        ScrollBar.vertical: ScrollBar {}
        delegate: AbstractButton {
            id: row
            required property var modelData
            required property int index
            readonly property bool selected: modelData.code === sheet.selectedCode
            objectName: "countryCodeSheet.row." + modelData.code
            width: list.width
            height: 52
            background: Rectangle {
                color: row.selected ? Qt.rgba(46 / 255, 46 / 255, 46 / 255, 1) : "transparent"
                radius: (row.index === 0 || row.index === list.count - 1) ? 16 : 0
                Rectangle {
                    visible: row.index !== list.count - 1
                    anchors.bottom: parent.bottom
                    x: 24; width: parent.width - 24; height: 1
                    color: Qt.rgba(1, 1, 1, 0.06)
                }
            }
            contentItem: Item { // qmllint disable deferred-property-id
                Text {
                    textFormat: Text.PlainText
                    anchors.left: parent.left
                    anchors.leftMargin: 24
                    anchors.right: codeText.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    text: row.modelData.countryName(sheet.language)
                    font.pixelSize: 15
                    font.weight: row.selected ? Font.DemiBold : Font.Normal
                    color: AppColors.labelPrimary
                }
                Text {
                    id: codeText
                    textFormat: Text.PlainText
                    anchors.right: mark.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: "+" + row.modelData.code
                    font.pixelSize: 15; font.weight: Font.Medium
                    color: AppColors.labelSecondary
                }
                Rectangle {
                    id: mark
                    anchors.right: parent.right
                    anchors.rightMargin: 24
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20; height: 20; radius: 10
                    color: "transparent"
                    border.width: row.selected ? 6 : 1.5
                    border.color: row.selected ? AppColors.primary : Qt.rgba(1, 1, 1, 0.25)
                }
            }
            onClicked: sheet.picked(modelData.code)
        }
    }
}
