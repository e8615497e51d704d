import QtQuick
import Tivolan.Nodes
import Tivolan.Design

// A region's flag in a circle, or a globe on a raised circle when we have no drawing for it.
Item {
    id: flag

    property string groupId: ""
    property real size: 22

    readonly property string source: NodeRules.flagSource(groupId)

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    CircularFlagImage {
        objectName: "node.flag.image"
        anchors.fill: parent
        visible: flag.source !== ""
        source: flag.source
    }
    Rectangle {
        objectName: "node.flag.globe"
        anchors.fill: parent
        visible: flag.source === ""
        radius: width / 2
        color: AppColors.surfaceElevated
        NodeSymbol {
            anchors.centerIn: parent
            name: "globe"
            size: flag.size * 0.55
            color: AppColors.labelSecondary
            lineWidth: 1
        }
    }
}
