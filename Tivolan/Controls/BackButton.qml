import QtQuick
import Tivolan.Design

// The round back button of pages: a 34-point grey circle with a left chevron. Drawn by hand, as
// PlainButton: the web viewer is the first page that shows it, and the controls module it would
// otherwise bring stays loaded after the viewer has closed.
PlainButton {
    implicitWidth: 34
    implicitHeight: 34
    Accessible.name: "back"

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: AppColors.controlGrey
    }
    Image {
        anchors.centerIn: parent
        width: 16
        height: 16
        sourceSize.width: 32; sourceSize.height: 32
        source: "qrc:/images/chevron_left.svg"
    }
}
