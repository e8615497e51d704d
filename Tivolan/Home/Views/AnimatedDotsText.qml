import QtQuick

// A text followed by 0 to 3 full stops, one more each `interval` seconds, counted from the
// reference date 2001-01-01 UTC so every instance steps in time with the others.
Text {
    id: dots
    textFormat: Text.PlainText

    property string prefix
    property real interval: 0.4
    property int step: 0
    // Whether the dots are shown: a text that shows none needs no steps, nor their wake-ups.
    property bool animating: true

    function refresh() {
        const elapsed = Date.now() / 1000 - 978307200
        const n = Math.floor(elapsed / dots.interval) % 4
        dots.step = n < 0 ? 0 : n
    }

    text: prefix + ".".repeat(step)
    Component.onCompleted: refresh()
    onAnimatingChanged: refresh()

    Timer {
        interval: Math.max(1, dots.interval * 1000)
        repeat: true
        running: dots.animating && dots.visible && dots.Window.visibility !== Window.Minimized
        onTriggered: dots.refresh()
    }
}
