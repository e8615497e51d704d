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

    // What the bars and the radio mark leave for the text.
    readonly property real textWidth: Math.max(0, width - 40 - 8 - bars.width - 8 - radio.width)

    Column {
        id: content
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        width: row.textWidth
        spacing: 2

        // Nodes of one city share its code: the name tells them apart.
        Text {
            objectName: "node.name"
            textFormat: Text.PlainText
            visible: text !== ""
            width: parent.width
            text: (row.server.name ?? "").trim()
            font.pixelSize: 13
            font.weight: Font.Medium
            color: AppColors.labelPrimary
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Row {
            id: hops
            objectName: "node.hops"
            spacing: 4
            // Every part keeps its ideal width but the city code, which wraps (two lines at most)
            // and then shortens, so "unavailable" at the end is never cut.
            readonly property real fixedWidth: me.implicitWidth + 4 * 8 + localSlot.implicitWidth + serverSlot.implicitWidth
                                               + mainland.implicitWidth + (none.visible ? none.width : 0)
                                               + spacing * (none.visible ? 9 : 8)

            Text { id: me; text: qsTrId("route.me"); font.pixelSize: 12; color: AppColors.labelTertiary; anchors.verticalCenter: parent.verticalCenter; textFormat: Text.PlainText }
            HopLine { anchors.verticalCenter: parent.verticalCenter }
            MsSlotView {
                id: localSlot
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
                width: Math.max(0, Math.min(implicitWidth, row.textWidth - hops.fixedWidth))
                text: row.display.cityCode
                font.pixelSize: 12
                color: AppColors.labelTertiary
                maximumLineCount: 2
                wrapMode: Text.WrapAnywhere
                elide: Text.ElideRight
            }
            HopLine { anchors.verticalCenter: parent.verticalCenter }
            MsSlotView {
                id: serverSlot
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
            Text { id: mainland; text: qsTrId("route.mainland"); font.pixelSize: 12; color: AppColors.labelTertiary; anchors.verticalCenter: parent.verticalCenter; textFormat: Text.PlainText }
            Item {
                id: none
                visible: row.display.isUnavailable
                width: noneText.implicitWidth + 8
                height: noneText.implicitHeight
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    id: noneText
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
