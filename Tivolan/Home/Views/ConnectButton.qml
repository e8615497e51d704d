import QtQuick
import Tivolan.Connection
import Tivolan.Design
import Tivolan.Home

// The large connect button: a warm amber capsule with a light top sheen at rest, transparent with
// a thin amber outline while a connection is being made, is up or is being taken down.
Item {
    id: button

    required property VPNViewModel vpn
    required property bool loggedIn
    signal signInRequested

    readonly property int status: vpn.status
    readonly property bool resting: status === VPNStatus.Disconnected || status === VPNStatus.ConnectionFailed
                                  || status === VPNStatus.ConnectionTimeout
    readonly property real cornerRadius: resting ? 32 : 29

    objectName: "home.connectButton"
    Accessible.role: Accessible.Button
    Accessible.name: label.text
    implicitWidth: 254
    implicitHeight: 58
    width: 254
    height: 58
    enabled: !vpn.isButtonDisabled
    scale: vpn.isConnecting ? 0.97 : 1.0
    Behavior on scale { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }

    // Fill and sheen are drawn together: a radial amber gradient from the top leading corner and a
    // white top-to-centre sheen added on top.
    Canvas {
        id: fill
        anchors.fill: parent
        visible: button.resting
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const r = button.cornerRadius
            const w = width, h = height
            function shape() {
                ctx.beginPath()
                ctx.moveTo(r, 0)
                ctx.lineTo(w - r, 0)
                ctx.arcTo(w, 0, w, r, r)
                ctx.lineTo(w, h - r)
                ctx.arcTo(w, h, w - r, h, r)
                ctx.lineTo(r, h)
                ctx.arcTo(0, h, 0, h - r, r)
                ctx.lineTo(0, r)
                ctx.arcTo(0, 0, r, 0, r)
                ctx.closePath()
            }
            const radial = ctx.createRadialGradient(0, 0, 0, 0, 0, 80)
            radial.addColorStop(0, Qt.rgba(0.918, 0.706, 0.341, 1))
            radial.addColorStop(1, Qt.rgba(0.953, 0.384, 0.059, 1))
            shape()
            ctx.fillStyle = radial
            ctx.fill()
            const sheen = ctx.createLinearGradient(0, 0, 0, h / 2)
            sheen.addColorStop(0, Qt.rgba(1, 1, 1, 0.3))
            sheen.addColorStop(1, Qt.rgba(1, 1, 1, 0))
            ctx.globalCompositeOperation = "lighter"
            shape()
            ctx.fillStyle = sheen
            ctx.fill()
        }
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        Connections {
            target: button
            function onCornerRadiusChanged() { fill.requestPaint() }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: button.cornerRadius
        color: "transparent"
        border.width: 1
        border.color: button.vpn.isConnected || button.vpn.isConnecting || button.vpn.isDisconnecting
                      ? Qt.rgba(1.0, 0.51, 0.039, 1) : "transparent"
    }

    Row {
        anchors.centerIn: parent
        spacing: 6
        AnimatedDotsText {
            id: label
            readonly property bool connecting: button.vpn.isConnecting || button.vpn.isConnectSpeedTesting
            readonly property bool dotted: connecting || button.vpn.isDisconnecting
            prefix: connecting ? qsTrId("home.connecting") : qsTrId("home.disconnecting")
            animating: dotted
            text: dotted ? prefix + ".".repeat(step) : button.vpn.buttonText
            color: AppColors.labelPrimary
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: button.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            if (!button.loggedIn) {
                button.signInRequested()
                return
            }
            button.vpn.toggleConnection()
        }
    }
}
