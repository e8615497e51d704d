import QtQuick
import Tivolan.Nodes
import Tivolan.Design

// A region card: head (flag, name, badge, expand control) over its route rows; only the first
// row shows until the group is expanded. Its required properties are the roles of a
// ServerGroupListModel row.
Item {
    id: section

    required property string uuid
    required property string name
    required property string flag
    required property string groupId
    required property bool isExpanded
    required property ServerListModel servers
    required property int serverCount
    property bool showsRecommendBadge: false
    property string selectedUuid: ""
    property string localeIdentifier: "zh-Hans"
    property bool wobbleEnabled: true
    property real wobbleTick: 0
    signal toggle()
    signal select(var server)

    objectName: "node.group." + (groupId !== "" ? groupId : name)
    implicitHeight: column.implicitHeight
    implicitWidth: 343

    NodeCardBackground { anchors.fill: parent }

    Column {
        id: column
        width: parent.width
        clip: true

        Item {
            id: head
            objectName: "node.groupHead"
            width: parent.width
            height: Math.max(22, headRow.implicitHeight) + 16

            MouseArea {
                anchors.fill: parent
                onClicked: section.toggle()
            }
            Item {
                id: headRow
                x: 20
                y: 16
                width: parent.width - 40
                implicitHeight: Math.max(22, name.implicitHeight, more.implicitHeight)

                FlagImageView {
                    id: flag
                    anchors.verticalCenter: parent.verticalCenter
                    groupId: section.groupId !== "" ? section.groupId : section.flag
                    size: 22
                }
                Text {
                    id: name
                    objectName: "node.groupName"
                    textFormat: Text.PlainText
                    anchors.left: flag.right
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, headRow.width - flag.width - 8
                                    - (badge.visible ? badge.width + 8 : 0) - (more.visible ? more.width + 8 : 0) - 8)
                    text: NodeRules.groupName({ "groupId": section.groupId, "name": section.name }, section.localeIdentifier)
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    color: AppColors.labelPrimary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                }
                RecommendBadge {
                    id: badge
                    visible: section.showsRecommendBadge
                    anchors.left: name.right
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                }
                Row {
                    id: more
                    objectName: "node.groupMore"
                    visible: section.serverCount >= 2
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: section.isExpanded ? qsTrId("nodes.collapse") : qsTrId("nodes.more")
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: AppColors.labelSecondary
                    }
                    NodeSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.right"
                        size: 11
                        lineWidth: 1.6
                        color: AppColors.labelSecondary
                        rotation: section.isExpanded ? -90 : 90
                        Behavior on rotation {
                            NumberAnimation { duration: 340; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.4, 0, 0.2, 1, 1, 1] }
                        }
                    }
                }
            }
        }

        Repeater {
            model: section.servers
            Column {
                id: entry
                required property var server
                required property var route
                required property string uuid
                required property int index
                visible: section.isExpanded || index === 0
                width: column.width

                Rectangle {
                    objectName: "node.divider"
                    visible: entry.index > 0
                    x: 20
                    width: parent.width - 40
                    height: 1
                    color: AppColors.strokeSubtle
                    opacity: 0.6
                }
                RouteRow {
                    width: parent.width
                    server: entry.server
                    display: entry.route
                    rowSalt: entry.index + 1
                    isSelected: section.selectedUuid !== "" && section.selectedUuid === entry.uuid
                    wobbleEnabled: section.wobbleEnabled
                    wobbleTick: section.wobbleTick
                    onSelect: section.select(entry.server)
                }
            }
        }
    }
}
