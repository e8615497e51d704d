import QtQuick
import Tivolan.Nodes
import Tivolan.Design

// One entry of a region card, as the picker's list makes it: the card's head (flag, name, badge,
// expand control) or one of the route rows the group shows (only the first until the group is
// expanded). Each entry draws its own slice of the card, so a list view can make only the entries
// in sight; the slices of a group, one under the other, draw the card whole. Its required
// properties are the roles of a GroupedServerListModel row.
Item {
    id: section

    required property bool isHead
    required property bool isLast
    required property string groupUuid
    required property string name
    required property string flag
    required property string groupId
    required property bool isExpanded
    required property int serverCount
    required property string uuid
    required property int rowSalt
    required property var server
    required property var route
    // Space above a head, parting its card from what lies above.
    property real spacingAbove: 0
    property bool showsRecommendBadge: false
    property string selectedUuid: ""
    property string localeIdentifier: "zh-Hans"
    property bool wobbleEnabled: true
    property real wobbleTick: 0
    signal toggle()
    signal select(var server)

    // Every slice of a card answers to its group's name.
    objectName: "node.group." + (groupId !== "" ? groupId : name)
    implicitWidth: 375
    implicitHeight: card.y + part.implicitHeight

    Item {
        id: card
        x: 16
        y: section.isHead ? section.spacingAbove : 0
        width: parent.width - 32
        height: parent.height - y
        clip: true

        // Drawn past the slice's open edges and cut there, so that only the card's own top and
        // bottom are rounded.
        NodeCardBackground {
            readonly property real overhang: 32
            y: section.isHead ? 0 : -overhang
            width: parent.width
            height: card.height - y + (section.isLast ? 0 : overhang)
        }

        Loader {
            id: part
            width: parent.width
            sourceComponent: section.isHead ? headPart : rowPart
        }
    }

    Component {
        id: headPart

        Item {
            id: head
            objectName: "node.groupHead"
            implicitHeight: Math.max(22, headRow.implicitHeight) + 16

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
    }

    Component {
        id: rowPart

        Column {
            Rectangle {
                objectName: "node.divider"
                visible: section.rowSalt > 1
                x: 20
                width: parent.width - 40
                height: 1
                color: AppColors.strokeSubtle
                opacity: 0.6
            }
            RouteRow {
                width: parent.width
                server: section.server
                display: section.route
                rowSalt: section.rowSalt
                isSelected: section.selectedUuid !== "" && section.selectedUuid === section.uuid
                wobbleEnabled: section.wobbleEnabled
                wobbleTick: section.wobbleTick
                onSelect: section.select(section.server)
            }
        }
    }
}
