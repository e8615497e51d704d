import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tivolan.Design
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

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.topMargin: 15
            anchors.bottomMargin: 15
            spacing: 24

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 17

                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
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
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredHeight: body.implicitHeight + 4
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
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 8
                spacing: 15

                AbstractButton {
                    objectName: "agreeButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 44
                    background: Rectangle {
                        radius: height / 2
                        color: AppColors.primary
                    }
                    contentItem: Text {
                        text: qsTrId("privacy.agree")
                        color: AppColors.labelPrimary
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: root.consent.agree()
                }
                AbstractButton {
                    objectName: "declineButton"
                    Layout.alignment: Qt.AlignHCenter
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 4
                    bottomPadding: 4
                    contentItem: Text {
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
