import QtQuick
import Tivolan.Nodes
import Tivolan.Design

// One latency number in its tone colour, wobbling a little from tick to tick.
Item {
    id: slot

    property string kind: "pending"   // "value", "pending" or "blank"
    property real ms: 0
    property string tone: "none"      // "good", "mid", "bad" or "none"
    property real seed: 0
    property int divisor: 1
    property bool wobbleEnabled: true
    property real wobbleTick: 0

    // Only a value reads the tick: "--" and blank slots are left alone when it moves.
    readonly property string text: NodeRules.slotText(kind, ms, divisor, seed, kind === "value" ? wobbleTick : 0,
                                                      wobbleEnabled)

    objectName: kind === "blank" ? "node.ms.blank" : "node.ms"
    implicitWidth: Math.max(40, label.implicitWidth)
    implicitHeight: label.implicitHeight

    Text {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: slot.text
        font.pixelSize: 12
        maximumLineCount: 1
        color: slot.tone === "good" ? AppColors.success
             : slot.tone === "mid" ? AppColors.warning
             : slot.tone === "bad" ? AppColors.error : AppColors.labelTertiary
        // Each new wobbled number fades in.
        Behavior on text {
            enabled: slot.wobbleEnabled && slot.kind === "value"
            SequentialAnimation {
                NumberAnimation { target: label; property: "opacity"; to: 0.4; duration: 150; easing.type: Easing.InOutQuad }
                PropertyAction {}
                NumberAnimation { target: label; property: "opacity"; to: 1; duration: 150; easing.type: Easing.InOutQuad }
            }
        }
    }
}
