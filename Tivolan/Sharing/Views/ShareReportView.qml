import QtQuick
import Tivolan.Controls
import Tivolan.Sharing

// The usage-report overlay: the poster above the share drawer on a dimmed backdrop.
Item {
    id: view
    objectName: "share_report_view"

    required property ShareReportViewModel viewModel
    signal dismissRequested()

    // Escape: an open save dialog closes first, alone; true when something closed.
    function closeTopmost() { return saveDialog.dismiss() }

    Component.onCompleted: viewModel.appear()
    Component.onDestruction: viewModel.disappear()

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.6)
        MouseArea {
            anchors.fill: parent
            onClicked: view.dismissRequested()  // the poster lets taps through to here
        }
    }

    SharePosterItem {
        id: poster
        objectName: "sharePoster"
        y: 47
        anchors.horizontalCenter: parent.horizontalCenter
        width: view.viewModel.posterWidth(view.width, view.height)
        height: width * canvasHeight / 380
        model: view.viewModel.model
        language: view.viewModel.language
    }

    ShareDrawer {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(view.width, 402)
        availableWidth: Math.min(view.width, 402)
        channels: view.viewModel.channels
        didCopy: view.viewModel.didCopy
        isBusy: view.viewModel.isSaving
        onChannelTapped: (channelId) => view.viewModel.handleChannel(channelId)
        onCopyTapped: view.viewModel.copyLink()
        onSaveTapped: {
            if (!view.viewModel.beginSave())
                return
            saveDialog.ask(view.viewModel.defaultFolder(), view.viewModel.suggestedFileName())
        }
        onCloseTapped: view.dismissRequested()
    }

    SaveImageDialog {
        id: saveDialog
        onChosen: (file) => view.viewModel.saveTo(file)
        onCancelled: view.viewModel.saveCancelled()
    }

    ToastOverlay {
        anchors.fill: parent
        message: view.viewModel.toast
        alignTop: true
    }

    LottieLoadingView {
        anchors.fill: parent
        visible: view.viewModel.isSaving
        size: 80
        showText: true
        showBackdrop: true
    }
}
