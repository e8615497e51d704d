import QtQuick
import Tivolan.Nodes
import Tivolan.Design

// One node as a route: me — local latency — city — server latency — mainland, with signal bars
// and a radio mark. Tapping selects it unless it is unavailable.
Item {
    id: row

    // A Server value and its route display (the `server` and `route` roles of ServerListModel).
    required property var server
    required property var display
    property int rowSalt: 1
    property bool isSelected: false
    property bool wobbleEnabled: true
    property real wobbleTick: 0
    signal select()

    objectName: "node.row." + (server.displayId ?? 0)
    implicitHeight: Math.max(48, content.implicitHeight + 16)
    implicitWidth: content.implicitWidth + 40
    opacity: display.isUnavailable ? 0.55 : 1
    Accessible.role: Accessible.Button
    Accessible.name: server.name ?? ""

    MouseArea {
        anchors.fill: parent
        enabled: !row.display.isUnavailable
        onClicked: row.select()
    }

    Row {
        id: content
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Row {
            id: hops
            spacing: 4
            clip: true
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, row.width - 40 - 8 - 8 - bars.width - radio.width - 16)

            Text { text: qsTrId("route.me"); font.pixelSize: 12; color: AppColors.labelTertiary; anchors.verticalCenter: parent.verticalCenter; textFormat: Text.PlainText }
            HopLine { anchors.verticalCenter: parent.verticalCenter }
            MsSlotView {
                anchors.verticalCenter: parent.verticalCenter
                kind: row.display.localKind
                ms: row.display.localMs
                tone: row.display.localTone
                seed: NodeRules.slotSeed(row.rowSalt, 1)
                divisor: 3
                wobbleEnabled: row.wobbleEnabled
                wobbleTick: row.wobbleTick
            }
            HopLine { anchors.verticalCenter: parent.verticalCenter }
            Text {
                objectName: "node.cityCode"
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: row.display.cityCode
                font.pixelSize: 12
                color: AppColors.labelTertiary
                maximumLineCount: 2
                wrapMode: Text.Wrap
            }
            HopLine { anchors.verticalCenter: parent.verticalCenter }
            MsSlotView {
                anchors.verticalCenter: parent.verticalCenter
                kind: row.display.serverKind
                ms: row.display.serverMs
                tone: row.display.serverTone
                seed: NodeRules.slotSeed(row.rowSalt, 2)
                divisor: 1
                wobbleEnabled: row.wobbleEnabled
                wobbleTick: row.wobbleTick
            }
            HopLine { anchors.verticalCenter: parent.verticalCenter }
            Text { text: qsTrId("route.mainland"); font.pixelSize: 12; color: AppColors.labelTertiary; anchors.verticalCenter: parent.verticalCenter; textFormat: Text.PlainText }
            Item {
                visible: row.display.isUnavailable
                width: none.implicitWidth + 8
                height: none.implicitHeight
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    id: none
                    objectName: "node.none"
                    textFormat: Text.PlainText
                    x: 8
                    text: qsTrId("nodes.none")
                    font.pixelSize: 12
                    color: AppColors.error
                }
            }
        }
    }

    SignalBarsView {
        id: bars
        anchors.right: radio.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        bars: row.display.bars
        isRowDimmed: row.display.isUnavailable
    }
    RadioIndicator {
        id: radio
        objectName: "node.radio"
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        isSelected: row.isSelected
        isDisabled: row.display.isUnavailable
    }
}
