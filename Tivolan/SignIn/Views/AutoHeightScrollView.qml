import QtQuick
import QtQuick.Controls.Basic

// A vertical scroll area exactly as tall as its content, up to `maxHeight`; beyond that it scrolls
// and, when allowed, shows its indicator. Never less than 1 point, so the content can be measured.
Flickable {
    id: area

    property real maxHeight: 0
    property bool showsIndicators: true
    readonly property real measuredContentHeight: column.implicitHeight
    default property alias contentData: column.data

    implicitHeight: Math.min(maxHeight, Math.max(1, measuredContentHeight))
    height: implicitHeight
    contentWidth: width
    contentHeight: measuredContentHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    interactive: measuredContentHeight > maxHeight

    Column {
        id: column
        width: area.width
    }
    ScrollBar.vertical: ScrollBar {
        objectName: "auth.scrollIndicator"
        policy: area.showsIndicators && area.measuredContentHeight > area.maxHeight ? ScrollBar.AlwaysOn
                                                                                     : ScrollBar.AlwaysOff
    }
}
