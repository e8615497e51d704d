import QtQuick

// A full-window layer that comes and goes with an opacity transition: built while shown or fading.
Loader {
    id: layer

    property bool shown: false
    property int duration: 300

    active: shown || opacity > 0
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: layer.duration; easing.type: Easing.OutQuad } }
}
