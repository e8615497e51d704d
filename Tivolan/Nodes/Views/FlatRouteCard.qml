import QtQuick
import Tivolan.Design

// A node of a list without groups: its own flag and name over its route row. `server` and
// `route` are the roles of a ServerListModel row.
Item {
    id: card

    required property var server
    required property var route
    property bool isSelected: false
    property bool wobbleEnabled: true
    property real wobbleTick: 0
    signal select()

    objectName: "node.flatCard"
    implicitHeight: column.implicitHeight
    implicitWidth: 343

    NodeCardBackground { anchors.fill: parent }

    Column {
        id: column
        width: parent.width

        Item {
            width: parent.width
            height: Math.max(22, name.implicitHeight) + 16
            FlagImageView {
                id: flag
                x: 20
                y: 16 + (Math.max(22, name.implicitHeight) - height) / 2
                groupId: card.server.flag ?? ""
                size: 22
            }
            Text {
                id: name
                textFormat: Text.PlainText
                anchors.left: flag.right
                anchors.leftMargin: 8
                y: 16 + (Math.max(22, implicitHeight) - implicitHeight) / 2
                width: Math.min(implicitWidth, parent.width - 40 - flag.width - 16)
                text: card.server.name ?? ""
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: AppColors.labelPrimary
                wrapMode: Text.Wrap
                maximumLineCount: 2
            }
        }
        RouteRow {
            width: parent.width
            server: card.server
            display: card.route
            rowSalt: 1
            isSelected: card.isSelected
            wobbleEnabled: card.wobbleEnabled
            wobbleTick: card.wobbleTick
            onSelect: card.select()
        }
    }
}
