import QtQuick
import Tivolan.Design

// Three bars, lit from the shortest by the row's tone.
Item {
    id: bars

    property int bars: 0
    property bool isRowDimmed: false

    readonly property var heights: NodeSheetLayout.signalBarHeights
    implicitWidth: row.implicitWidth
    implicitHeight: heights.length > 0 ? Math.max.apply(null, heights) : 12
    Accessible.ignored: true

    Row {
        id: row
        anchors.bottom: parent.bottom
        spacing: 2
        Repeater {
            model: 3
            Rectangle {
                required property int index
                width: 2.4
                height: bars.heights[index] ?? 0
                radius: width / 2
                anchors.bottom: parent.bottom
                color: index < bars.bars ? AppColors.success : AppColors.labelTertiary
                opacity: index < bars.bars || bars.isRowDimmed ? 1 : 0.55
            }
        }
    }
}
