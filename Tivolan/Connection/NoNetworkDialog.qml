import QtQuick
import Tivolan.Design
import Tivolan.Connection

// The modal card shown over the window while the network notices' showNoNetworkDialog is true.
// Its button only lowers that flag; it retries nothing itself.
Item {
    id: root

    required property NetworkNoticeViewModel viewModel
    readonly property bool shown: viewModel.showNoNetworkDialog

    anchors.fill: parent
    visible: opacity > 0
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }

    function dismiss() {
        root.viewModel.showNoNetworkDialog = false
    }

    // Made when the dialog first shows and dropped once it has faded out: most runs never need it.
    Loader {
        anchors.fill: parent
        active: root.shown || root.visible
        sourceComponent: Item {
            Rectangle {
                objectName: "noNetwork.backdrop"
                anchors.fill: parent
                color: Qt.rgba(0, 0, 0, 0.6)
                // Swallows taps: the backdrop does not close the dialog.
                MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons }
            }

            Item {
                id: card
                objectName: "noNetwork.card"
                anchors.centerIn: parent
                width: column.width + 96
                height: column.height
                // Made as the dialog opens, it zooms in as it fades in; made already open (a picture
                // of it), it stands at once.
                property bool arrived: root.opacity === 1
                Component.onCompleted: arrived = true
                scale: root.shown && arrived ? 1 : 0.95
                Behavior on scale { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }

                // Shadow: black at 25 %, radius 50, 25 down.
                Rectangle {
                    anchors.fill: backing
                    anchors.topMargin: 25
                    anchors.bottomMargin: -25
                    radius: 16
                    color: Qt.rgba(0, 0, 0, 0.25)
                    layer.enabled: true
                    opacity: 0.6
                }
                Rectangle {
                    id: backing
                    anchors.fill: parent
                    radius: 16
                    // The catalogue's "PrimaryBackground": the window fill.
                    color: AppColors.windowBackground
                    border.color: Qt.rgba(1, 1, 1, 0.1)
                    border.width: 1
                }

                Column {
                    id: column
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 0

                    Item { width: 1; height: 24 }
                    NoNetworkImage {
                        objectName: "noNetwork.image"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 139
                        height: 140
                    }
                    Item { width: 1; height: 8 }
                    Column {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 213
                        spacing: 27

                        Text {
                            objectName: "noNetwork.title"
                            textFormat: Text.PlainText
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: qsTrId("network.noNetworkTitle")
                            color: AppColors.labelPrimary
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                        }
                        Rectangle {
                            objectName: "noNetwork.retry"
                            width: 213
                            height: 44
                            radius: height / 2
                            color: AppColors.surfaceElevated

                            Text {
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                text: qsTrId("network.retry")
                                color: AppColors.labelPrimary
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: root.dismiss()
                            }
                        }
                    }
                    Item { width: 1; height: 24 }
                }
            }
        }
    }
}
