import QtQuick
import Tivolan.Design

// A switch that only reports taps: the owner flips `isOn` and passes it back.
Item {
    id: control

    property bool isOn: false
    property real knobTravel: 11
    signal toggle()

    objectName: "node.smartSwitch"
    implicitWidth: 48
    implicitHeight: 28
    Accessible.role: Accessible.Button
    Accessible.name: isOn ? qsTrId("on") : qsTrId("off")
    Accessible.onPressAction: control.toggle()

    Rectangle {
        id: track
        anchors.fill: parent
        radius: height / 2
        color: control.isOn ? AppColors.primary : AppColors.surfaceElevated
        border.width: 1
        border.color: control.isOn ? "transparent" : AppColors.strokeSubtle
        Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.InOutQuad } }
    }
    Rectangle {
        id: knob
        objectName: "node.smartSwitch.knob"
        width: 20
        height: 20
        radius: 10
        y: (control.height - height) / 2
        x: (control.width - width) / 2 + (control.isOn ? control.knobTravel : -control.knobTravel)
        color: control.isOn ? "white" : AppColors.labelSecondary
        Behavior on x { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: control.toggle()
    }
}
