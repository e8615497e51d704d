import QtQuick

// The root view's loading cover: the loading overlay at size 80 with its text and backdrop, over
// the whole window while `shown`.
Loader {
    property bool shown: false

    anchors.fill: parent
    active: shown
    visible: active
    sourceComponent: LottieLoadingView {
        size: 80
        showText: true
        showBackdrop: true
    }
}
