import QtQuick
import Tivolan.Design
import Tivolan.Controls
import Tivolan.Shell

// The consent card over the window until the user agrees once. Its dimmed backdrop lets clicks
// through to the screen beneath; agreeing stores the consent, declining quits the app.
Item {
    id: root

    required property PrivacyConsent consent
    // Where the card hides what lies beneath, in this view's coordinates.
    readonly property var opaqueRects: Covers.roundedCard(card.x, card.y, card.width, card.height, card.radius)

    // The backdrop takes no clicks on purpose.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.6)
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: 370
        height: Math.min(788, root.height)
        radius: 24
        color: AppColors.primaryBackground

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        // Title and scrolling text at the top, the buttons at the bottom; the text takes the height
        // the other two leave.
        Item {
            id: column
            anchors.fill: parent
            anchors.topMargin: 15
            anchors.bottomMargin: 15

            Text {
                id: title
                x: 16
                width: parent.width - 32
                textFormat: Text.PlainText
                text: qsTrId("privacy.title")
                color: AppColors.labelPrimary
                font.pixelSize: 17
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Flickable {
                id: scroller
                objectName: "consentScroller"
                x: 16
                y: title.height + 17
                width: parent.width - 32
                height: Math.max(0, buttons.y - 24 - y)
                contentHeight: body.implicitHeight + 4
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                Text {
                    id: body
                    objectName: "consentBody"
                    readonly property string localized: qsTrId("privacy.body")
                    y: 4
                    width: scroller.width
                    text: root.consent.bodyText(localized, AppColors.primary)
                    textFormat: root.consent.bodyIsStyled(localized) ? Text.StyledText : Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.75)
                    linkColor: AppColors.primary
                    font.pixelSize: 15
                    lineHeight: 20
                    lineHeightMode: Text.FixedHeight
                    wrapMode: Text.Wrap
                    onLinkActivated: (link) => root.consent.openLink(link)
                    HoverHandler {
                        cursorShape: body.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
                    }
                }
            }

            Item {
                id: buttons
                x: 16
                y: parent.height - 8 - height
                width: parent.width - 32
                height: agree.height + 15 + decline.height

                PlainButton {
                    id: agree
                    objectName: "agreeButton"
                    width: parent.width
                    height: 44
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: AppColors.primary
                    }
                    Text {
                        anchors.fill: parent
                        textFormat: Text.PlainText
                        text: qsTrId("privacy.agree")
                        color: AppColors.labelPrimary
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: root.consent.agree()
                }
                PlainButton {
                    id: decline
                    objectName: "declineButton"
                    x: Math.round((parent.width - width) / 2)
                    y: agree.height + 15
                    width: declineLabel.implicitWidth + 20
                    height: declineLabel.implicitHeight + 8
                    Text {
                        id: declineLabel
                        x: 10
                        y: 4
                        textFormat: Text.PlainText
                        text: qsTrId("privacy.decline")
                        color: AppColors.labelPrimary
                        font.pixelSize: 15
                    }
                    onClicked: root.consent.decline()
                }
            }
        }
    }
}
