import QtQuick
import Tivolan.Design

// The 76-point bar of the inner pages: the title centred across the bar, the back button above it.
Item {
    id: bar

    property string title
    signal back()

    implicitHeight: 76

    Text {
        objectName: "auth.headerTitle"
        textFormat: Text.PlainText
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        text: bar.title
        color: AppColors.labelPrimary
        font.pixelSize: 22
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    AuthBackButton {
        objectName: "auth.back"
        x: 24
        anchors.verticalCenter: parent.verticalCenter
        onClicked: bar.back()
    }
}
