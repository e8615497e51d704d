import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tivolan.Design
import Tivolan.Controls
import Tivolan.Shell

// The About page: logo, name, version, the privacy and terms links (opened in the in-app viewer on
// this page) and, when signed in, the user's own invite code with a copy button or a get button.
Item {
    id: root

    property string appDisplayName
    property string appVersion
    property bool signedIn: false
    property string inviteCode
    property bool isFetchingInviteCode: false
    // Already localized for the current language.
    property string privacyURL
    property string termsURL

    signal dismiss()
    signal fetchInviteCode()
    // After the code was put on the clipboard.
    signal inviteCodeCopied()

    // "", "privacy" or "terms": which legal page is open in the viewer.
    property string legalPage: ""

    // Escape: an open legal page goes back to the About content; true when something closed.
    function closeTopmost() {
        if (legalPage === "") return false
        legalPage = ""
        return true
    }

    Rectangle {
        anchors.fill: parent
        color: AppColors.pageBackground
    }

    Loader {
        anchors.fill: parent
        active: root.legalPage !== ""
        sourceComponent: InAppWebView {
            objectName: "webViewer"
            url: root.legalPage === "terms" ? root.termsURL : root.privacyURL
            title: root.legalPage === "terms" ? qsTrId("about.terms") : qsTrId("about.privacyPolicy")
            showsHeader: true
            onBack: root.legalPage = ""
            onClose: root.dismiss()
        }
    }

    Flickable {
        anchors.fill: parent
        visible: root.legalPage === ""
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: parent.width
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 14
                BackButton {
                    objectName: "aboutBack"
                    onClicked: root.dismiss()
                }
                Item { Layout.fillWidth: true }
            }
            Image {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 16
                Layout.preferredWidth: 120
                Layout.preferredHeight: 120
                sourceSize.width: 240; sourceSize.height: 240
                source: "qrc:/images/logo_about.svg"
            }
            Text {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 35
                text: root.appDisplayName
                color: AppColors.labelPrimary
                font.pixelSize: 22
                font.weight: Font.Bold
                font.letterSpacing: 1.5
            }
            Text {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 14
                text: root.appVersion
                color: AppColors.labelSecondary
                font.pixelSize: 15
                font.weight: Font.DemiBold
                font.letterSpacing: 0.2
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 24
                implicitHeight: links.implicitHeight + 16
                radius: 16
                color: AppColors.controlGrey

                ColumnLayout {
                    id: links
                    anchors.fill: parent
                    anchors.topMargin: 8
                    anchors.bottomMargin: 8
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 0

                    AboutLinkRow {
                        objectName: "privacyRow"
                        title: qsTrId("about.privacyPolicy")
                        onClicked: root.legalPage = "privacy"
                    }
                    LinkDivider { Layout.fillWidth: true; Layout.rightMargin: 8 }
                    AboutLinkRow {
                        objectName: "termsRow"
                        title: qsTrId("about.terms")
                        onClicked: root.legalPage = "terms"
                    }
                    LinkDivider { Layout.fillWidth: true; Layout.rightMargin: 8; visible: root.signedIn }
                    RowLayout {
                        objectName: "inviteRow"
                        visible: root.signedIn
                        Layout.fillWidth: true
                        Layout.preferredHeight: 52
                        spacing: 16

                        Text {
                            textFormat: Text.PlainText
                            text: qsTrId("about.inviteCode")
                            color: AppColors.labelPrimary
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                        }
                        Item { Layout.fillWidth: true }
                        Text {
                            objectName: "inviteCodeText"
                            textFormat: Text.PlainText
                            visible: root.inviteCode !== ""
                            text: root.inviteCode
                            color: AppColors.labelPrimary
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                        }
                        AbstractButton {
                            objectName: "copyButton"
                            visible: root.inviteCode !== ""
                            implicitWidth: 16
                            implicitHeight: 16
                            contentItem: Image {
                                sourceSize.width: 32; sourceSize.height: 32
                                source: "qrc:/images/icon_copy.svg"
                            }
                            onClicked: {
                                Clipboard.setText(root.inviteCode)
                                root.inviteCodeCopied()
                            }
                        }
                        AbstractButton {
                            objectName: "getCodeButton"
                            visible: root.inviteCode === ""
                            enabled: !root.isFetchingInviteCode
                            leftPadding: root.isFetchingInviteCode ? 0 : 14
                            rightPadding: root.isFetchingInviteCode ? 0 : 14
                            topPadding: 6
                            bottomPadding: 6
                            contentItem: Item { // qmllint disable deferred-property-id
                                implicitWidth: root.isFetchingInviteCode ? 52 : getText.implicitWidth
                                implicitHeight: getText.implicitHeight
                                Text {
                                    id: getText
                                    textFormat: Text.PlainText
                                    anchors.centerIn: parent
                                    visible: !root.isFetchingInviteCode
                                    text: qsTrId("about.getInviteCode")
                                    color: AppColors.primary
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                }
                                BusyIndicator {
                                    objectName: "fetchingIndicator"
                                    anchors.centerIn: parent
                                    visible: root.isFetchingInviteCode
                                    running: visible
                                    width: 24
                                    height: 24
                                    scale: 0.8
                                }
                            }
                            background: Rectangle {
                                visible: !root.isFetchingInviteCode
                                radius: height / 2
                                color: "transparent"
                                border.width: 1
                                border.color: AppColors.primary
                            }
                            onClicked: root.fetchInviteCode()
                        }
                    }
                }
            }

            Text {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 25
                text: qsTrId("about.copyright")
                color: AppColors.labelSecondary
                font.pixelSize: 12
            }
            Item { Layout.preferredHeight: 40 }
        }
    }
}
