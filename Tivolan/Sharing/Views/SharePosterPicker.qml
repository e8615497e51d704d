import QtQuick
import QtQuick.Controls
import Tivolan.Design
import Tivolan.Controls
import Tivolan.Sharing

// The invite-poster picker: three cards to swipe between above the share drawer.
Item {
    id: picker
    objectName: "share_poster_picker"

    required property SharePosterPickerViewModel viewModel
    signal closeRequested()

    // Escape: an open save dialog closes first, alone; true when something closed.
    function closeTopmost() { return saveDialog.dismiss() }

    readonly property real contentWidth: Math.min(402, width)
    readonly property real aspect: Math.max(0.2, viewModel.cardAspect)
    readonly property real cardHeight: Math.min(Math.max(height - 24, 160), contentWidth * 0.6 / aspect)
    readonly property real cardWidth: aspect * cardHeight
    property real dragOffset: 0

    Component.onCompleted: viewModel.appear()
    Component.onDestruction: viewModel.disappear()

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.6)
        MouseArea { anchors.fill: parent; onClicked: picker.closeRequested() }
    }

    Item {
        id: carousel
        y: 16
        width: parent.width
        height: picker.cardHeight

        Repeater {
            model: picker.viewModel.cards
            delegate: Item {
                id: card
                objectName: "posterCard_" + index
                required property int index
                required property var image
                required property bool hasImage
                readonly property bool current: index === picker.viewModel.selectedIndex
                width: current ? picker.cardWidth : picker.cardWidth * 0.86
                height: picker.cardHeight
                x: (carousel.width - width) / 2 + (picker.cardWidth + 16) * (index - picker.viewModel.selectedIndex) + picker.dragOffset
                z: current ? 1 : 0
                scale: current ? 1.0 : 0.92
                Behavior on x { enabled: picker.dragOffset === 0; NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }

                Rectangle {
                    anchors.fill: parent
                    radius: 16
                    color: AppColors.surfaceElevated
                    clip: true
                    PosterCardImage {
                        anchors.fill: parent
                        // Qt 6.4's tooling knows no QImage property type.
                        image: card.image // qmllint disable type
                        visible: card.hasImage
                    }
                    Column {
                        anchors.centerIn: parent
                        width: parent.width - 24
                        spacing: 10
                        visible: !card.hasImage && picker.viewModel.loadFailed
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            //% "Poster failed to load"
                            text: qsTrId("share.posterLoadFailed")
                            font.pixelSize: 12
                            color: AppColors.labelTertiary
                        }
                        AbstractButton {
                            objectName: "sharePosterPicker.retry"
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: retryText.implicitWidth + 16
                            height: 28
                            onClicked: picker.viewModel.startRetry()
                            contentItem: Text { // qmllint disable deferred-property-id
                                id: retryText
                                //% "Retry"
                                text: qsTrId("share.posterRetry")
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: AppColors.primary
                            }
                            background: Item {}
                        }
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        scale: 0.8
                        running: visible
                        visible: !card.hasImage && !picker.viewModel.loadFailed
                    }
                }
                // The front card's white border, drawn inside its edge.
                Rectangle {
                    anchors.fill: parent
                    radius: 16
                    color: "transparent"
                    border.width: card.current ? 2 : 0
                    border.color: "white"
                }
                Rectangle {  // darker cards behind
                    anchors.fill: parent
                    radius: 16
                    color: "black"
                    opacity: card.current ? 0 : 0.22
                }
            }
        }

        DragHandler {
            target: null
            xAxis.minimum: -10000
            dragThreshold: 10
            onTranslationChanged: picker.dragOffset = translation.x
            onActiveChanged: {
                if (!active) {
                    const moved = picker.dragOffset
                    picker.dragOffset = 0
                    picker.viewModel.dragEnded(moved)
                }
            }
        }
    }

    Column {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: picker.contentWidth

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            bottomPadding: 12
            Repeater {
                model: 3
                delegate: Rectangle {
                    required property int index
                    width: 6; height: 6; radius: 3
                    color: index === picker.viewModel.selectedIndex ? AppColors.primary : Qt.rgba(1, 1, 1, 0.3)
                }
            }
        }

        ShareDrawer {
            width: picker.contentWidth
            availableWidth: picker.contentWidth
            channels: picker.viewModel.channels
            didCopy: picker.viewModel.didCopy
            isBusy: picker.viewModel.busy !== SharePosterPickerViewModel.Idle
            onChannelTapped: (channelId) => picker.viewModel.handleChannel(channelId)
            onCopyTapped: picker.viewModel.copyLink()
            onSaveTapped: picker.viewModel.beginSave()
            onCloseTapped: picker.closeRequested()
        }
    }

    Connections {
        target: picker.viewModel
        function onSaveLocationRequested() {
            saveDialog.ask(picker.viewModel.defaultFolder(), picker.viewModel.suggestedFileName())
        }
    }

    SaveImageDialog {
        id: saveDialog
        onChosen: (file) => picker.viewModel.saveTo(file)
        onCancelled: picker.viewModel.saveCancelled()
    }

    LottieLoadingView {
        anchors.fill: parent
        visible: picker.viewModel.busy !== SharePosterPickerViewModel.Idle
        size: 80
        showText: true
        showBackdrop: true
    }

    ToastOverlay {
        anchors.fill: parent
        message: picker.viewModel.toast
        alignTop: true
    }
}
