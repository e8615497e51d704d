import QtQuick
import Tivolan.Design
import Tivolan.Controls

// Shows one ToastMessage as a floating card pinned to the top or the bottom of its container. It
// has no timer: the view model that publishes the message also clears it. Only the card takes clicks.
Item {
    id: root

    // A ToastMessage (id, text, type) or nothing.
    property var message
    property bool alignTop: true

    readonly property bool present: isMessage(message)
    // Kept while the card leaves, so it fades out with its last text.
    property var shown

    function isMessage(value) {
        return !!value && value.text !== undefined && value.text !== ""
    }
    onMessageChanged: if (isMessage(message)) shown = message
    // Set once the overlay is complete: a card made after that (for the first message) comes in as
    // cards always do; one made with the overlay (a message from the start) stands at once.
    property bool completed: false
    Component.onCompleted: {
        if (isMessage(message))
            shown = message
        completed = true
    }

    z: 999
    // The card's opacity, told by the card once it is made.
    property real cardOpacity: 0
    visible: cardOpacity > 0

    function iconFor(type) {
        switch (type) {
        case ToastMessage.Error: return "qrc:/images/icon_toast_error.svg"
        case ToastMessage.Success: return "qrc:/images/icon_toast_success.svg"
        // A template image: its shape in the warning colour, whatever colours the file holds.
        case ToastMessage.NetworkWarning: return "image://tinted/" + AppColors.warning.toString().substring(1) + "/icon_warning"
        default: return "qrc:/images/icon_toast_info.svg"
        }
    }

    // The card is made the first time a message comes: most runs never show one, and every window
    // holds several of these overlays.
    // Not sized: a sized loader would size the card to the whole overlay.
    Loader {
        id: cardLoader
        active: root.shown !== undefined && root.shown !== null
        sourceComponent: card
    }

    Component {
        id: card
        Item {
            id: cardItem
            objectName: "toastCard"
            readonly property real travel: height + 40
            readonly property bool showing: root.present && arrived
            property bool arrived: !root.completed
            Component.onCompleted: arrived = true
            Binding { target: root; property: "cardOpacity"; value: cardItem.opacity }
            x: (root.width - width) / 2
            y: root.alignTop ? 62 - (showing ? 0 : travel) : root.height - 12 - height + (showing ? 0 : travel)
            width: Math.min(row.implicitWidth + 48, root.width - 32)
            height: row.implicitHeight + 32
            opacity: showing ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
            Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }

            SoftShadow {
                anchors.fill: parent
                radius: 24
                spread: 20
                offsetY: 8
                strength: 0.2
            }
            Rectangle {
                id: cardShape
                anchors.fill: parent
                radius: 24
                // The blur material beneath, then "SurfaceElevated" at 60 %.
                color: Qt.rgba(0.10, 0.10, 0.11, 0.82)
                Rectangle {
                    anchors.fill: parent
                    radius: 24
                    color: Qt.rgba(AppColors.surfaceElevated.r, AppColors.surfaceElevated.g, AppColors.surfaceElevated.b, 0.6)
                }
            }

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
            }

            Row {
                id: row
                anchors.centerIn: parent
                spacing: 8

                Item {
                    width: 20
                    height: 20
                    anchors.verticalCenter: parent.verticalCenter
                    Image {
                        id: icon
                        objectName: "toastIcon"
                        anchors.fill: parent
                        sourceSize.width: 40; sourceSize.height: 40
                        fillMode: Image.PreserveAspectFit
                        source: root.shown ? root.iconFor(root.shown.type) : ""
                    }
                }
                Text {
                    objectName: "toastText"
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, root.width - 32 - 48 - 28)
                    text: root.shown ? root.shown.text : ""
                    color: AppColors.labelPrimary
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }
    }
}
