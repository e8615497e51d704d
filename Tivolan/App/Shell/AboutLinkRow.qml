import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tivolan.Design

// A link row of the About card: the title, then a right chevron; the whole row takes clicks.
AbstractButton {
    id: row

    property string title

    Layout.fillWidth: true
    Layout.preferredHeight: 52

    contentItem: RowLayout {
        spacing: 16
        Text {
            textFormat: Text.PlainText
            text: row.title
            color: AppColors.labelPrimary
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
        Image {
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            sourceSize.width: 28; sourceSize.height: 28
            source: "qrc:/images/chevron_right.svg"
            opacity: 0.6
        }
    }
}
