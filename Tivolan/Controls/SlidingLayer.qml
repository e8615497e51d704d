import QtQuick

// A full-window layer that moves in from the bottom edge and back out: built while shown or moving.
// The curve stands in for a lightly damped spring (little overshoot, settled in about 0.35 s).
Loader {
    id: layer

    property bool shown: false
    property int duration: 350
    // 1 on screen, 0 below the bottom edge.
    property real progress: shown ? 1 : 0

    active: shown || progress > 0
    visible: active
    transform: Translate { y: (1 - layer.progress) * layer.height }
    Behavior on progress { NumberAnimation { duration: layer.duration; easing.type: Easing.OutCubic } }
}
