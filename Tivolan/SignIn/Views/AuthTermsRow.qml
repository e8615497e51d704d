import QtQuick
import Tivolan.Design

// The check box and the agreement sentence; links open in the browser through `linkActivated`.
Item {
    id: row

    property bool isAgreed: true
    property string termsURL
    property string privacyURL
    signal toggled()
    signal linkActivated(string url)

    implicitHeight: Math.max(20, sentence.implicitHeight)

    Row {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 8
        Item {
            objectName: "auth.termsCheckbox"
            width: 20
            height: 20
            Accessible.role: Accessible.CheckBox
            Accessible.checked: row.isAgreed
            Image {
                y: -3
                width: 20
                height: 20
                source: row.isAgreed ? "images/icon_check_on.svg" : "images/icon_check_off.svg"
                sourceSize.width: 40; sourceSize.height: 40
            }
            MouseArea {
                anchors.fill: parent
                anchors.margins: -6
                cursorShape: Qt.PointingHandCursor
                onClicked: row.toggled()
            }
        }
        Text {
            id: sentence
            objectName: "auth.termsText"
            width: parent.width - 28
            text: AuthTermsText.attributed(row.termsURL, row.privacyURL)
            textFormat: Text.RichText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            font.pixelSize: 12
            lineHeight: 1.15
            onLinkActivated: (url) => row.linkActivated(url)
            HoverHandler { cursorShape: sentence.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor }
        }
    }
}
