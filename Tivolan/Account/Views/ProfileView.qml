import QtQuick
import QtQuick.Controls
import Tivolan.Design
import Tivolan.Controls
import Tivolan.Account

// The profile tab: identity row with the sign-in prompt or the membership card, three menu cards
// and the app version. Pages go onto the tab's stack (`navStack`); the About, language and web
// pages are the shell's components, the password and phone-binding screens our own.
Rectangle {
    id: page

    required property ProfileViewModel profile
    required property ProfileMenuViewModel menu
    required property AccountScreens screens
    property NavigationStack navStack: null
    property Component aboutPage: null
    property Component languagePage: null
    property Component webPage: null

    // The root view opens the sign-in sheet.
    signal authSheetRequested()

    readonly property bool signedIn: profile.isLoggedIn

    color: AppColors.pageBackground
    objectName: "profile_view"

    function push(destination) {
        if (!navStack) return
        switch (destination) {
        case "language":
            if (languagePage) navStack.push(languagePage)
            break
        case "about":
            if (aboutPage) navStack.push(aboutPage)
            break
        case "faq":
            if (webPage) navStack.push(webPage, { source: menu.helpPageURL(), title: qsTrId("profile.faq") })
            break
        case "setPassword":
            navStack.push(passwordScreen, { model: screens.makePasswordModel(null) })
            break
        case "phoneBind":
            navStack.push(phoneBindScreen, { viewModel: screens.makePhoneBindModel(null),
                                             boundPhone: screens.storedBoundPhone() })
            break
        }
    }

    Component {
        id: passwordScreen
        PasswordSettingView {
            onBack: page.navStack.pop()
        }
    }
    Component {
        id: phoneBindScreen
        PhoneBindView {
            onClose: page.navStack.pop()
        }
    }

    Connections {
        target: page.menu
        function onAuthSheetRequested() { page.authSheetRequested() }
        function onNavigationRequested(destination) { page.push(destination) }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 22 + 100
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: 16
            y: 22
            width: scroller.width - 32
            spacing: 24

            // Header: identity row, then the prompt or the card.
            Column {
                width: parent.width
                spacing: 16

                Item {
                    width: parent.width
                    height: Math.max(44, identity.implicitHeight)

                    Row {
                        id: identity
                        objectName: "profile_identity"
                        anchors.verticalCenter: parent.verticalCenter
                        // Not an anchor switched off on sign-in: that would leave the row where the
                        // centring put it, over the copy and edit buttons.
                        x: page.signedIn ? 0 : (parent.width - width) / 2
                        spacing: 12

                        Rectangle {
                            width: 44; height: 44; radius: 22
                            color: AppColors.surfaceElevated
                            AccountSymbol {
                                anchors.centerIn: parent
                                name: "person"; size: 24
                                color: page.signedIn ? AppColors.primary : AppColors.labelSecondary
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            visible: !page.signedIn
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTrId("profile.notLoggedIn")
                            font.pixelSize: 15; font.weight: Font.DemiBold
                            color: AppColors.labelPrimary
                        }
                        Column {
                            visible: page.signedIn
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text {
                                textFormat: Text.PlainText
                                text: qsTrId("profile.marlowIDPrefix")
                                font.pixelSize: 12
                                color: AppColors.labelSecondary
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: page.profile.marlowID
                                font.pixelSize: 15; font.weight: Font.DemiBold
                                color: AppColors.labelPrimary
                            }
                        }
                    }

                    Row {
                        visible: page.signedIn
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8

                        AbstractButton {
                            objectName: "profile_copy"
                            anchors.verticalCenter: parent.verticalCenter
                            implicitWidth: 24; implicitHeight: 24
                            contentItem: AccountSymbol { name: "copy"; size: 16; color: AppColors.labelSecondary }
                            onClicked: page.profile.copyID()
                        }
                        AbstractButton {
                            objectName: "profile_edit"
                            anchors.verticalCenter: parent.verticalCenter
                            leftPadding: 10; rightPadding: 10; topPadding: 4; bottomPadding: 4
                            contentItem: Row {
                                spacing: 3
                                AccountSymbol { name: "edit"; size: 20; color: AppColors.primary }
                                Text {
                                    textFormat: Text.PlainText
                                    text: qsTrId("profile.edit")
                                    font.pixelSize: 15; font.weight: Font.DemiBold
                                    color: AppColors.primary
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                            onClicked: page.profile.showAccountEdit = true
                        }
                    }
                }

                // Sign-in prompt.
                Rectangle {
                    visible: !page.signedIn
                    width: parent.width
                    implicitHeight: prompt.implicitHeight + 48
                    radius: 16
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Qt.rgba(1.0, 0.447, 0.169, 0.2) }
                        GradientStop { position: 1; color: Qt.rgba(1.0, 0.604, 0.259, 0.2) }
                    }
                    Column {
                        id: prompt
                        anchors.centerIn: parent
                        width: parent.width - 32
                        spacing: 12
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: qsTrId("profile.loginPromptTitle")
                            font.pixelSize: 20; font.weight: Font.DemiBold
                            color: AppColors.labelPrimary
                        }
                        AbstractButton {
                            objectName: "profile_login"
                            width: parent.width
                            topPadding: 12; bottomPadding: 12
                            background: Rectangle { radius: height / 2; color: AppColors.primary }
                            contentItem: Text {
                                text: qsTrId("profile.loginRegister")
                                horizontalAlignment: Text.AlignHCenter
                                font.pixelSize: 15; font.weight: Font.DemiBold
                                color: AppColors.labelPrimary
                            }
                            onClicked: page.authSheetRequested()
                        }
                    }
                }

                MembershipCardView {
                    visible: page.signedIn
                    width: parent.width
                    subscribed: page.profile.isSubscribed
                    expireDate: subscribed ? page.profile.membershipExpireDate : ""
                }
            }

            // Menu: one card per section; rows know whether they open or close their card.
            Column {
                width: parent.width
                Repeater {
                    model: page.menu.menu
                    delegate: Item {
                        id: row
                        required property string icon
                        required property string titleKey
                        required property string nav
                        required property string action
                        required property bool firstInSection
                        required property bool lastInSection
                        required property int index

                        width: column.width
                        height: (firstInSection && index > 0 ? 24 : 0) + 52

                        Rectangle {
                            id: cardPart
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 52
                            color: AppColors.primaryBackground
                            radius: row.firstInSection || row.lastInSection ? 16 : 0
                            // Square off the corners that continue into the next or previous row.
                            Rectangle {
                                visible: !row.lastInSection && row.firstInSection
                                anchors.bottom: parent.bottom; width: parent.width; height: 16
                                color: parent.color
                            }
                            Rectangle {
                                visible: !row.firstInSection && row.lastInSection
                                anchors.top: parent.top; width: parent.width; height: 16
                                color: parent.color
                            }
                        }

                        AbstractButton {
                            objectName: "profile_menu_" + (row.nav !== "" ? row.nav : row.action)
                            anchors.fill: cardPart
                            leftPadding: 16; rightPadding: 16
                            contentItem: Row {
                                spacing: 16
                                Rectangle {
                                    width: 40; height: 40; radius: 14
                                    color: AppColors.primaryBackground
                                    anchors.verticalCenter: parent.verticalCenter
                                    AccountSymbol {
                                        anchors.centerIn: parent
                                        size: 20
                                        color: AppColors.primary
                                        name: ({ "img_profile_bind": "phone", "icon_lock": "lock",
                                                 "icon_language": "language", "icon_faq": "faq",
                                                 "icon_feedback": "feedback", "icon_share": "share",
                                                 "icon_website": "website", "icon_about": "about" })[row.icon] || "about"
                                    }
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    width: cardPart.width - 32 - 40 - 16 - 16 - 14
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: qsTrId(row.titleKey)
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.pixelSize: 15; font.weight: Font.DemiBold
                                    color: AppColors.labelPrimary
                                }
                                AccountSymbol {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "chevron.right"; size: 14
                                    color: AppColors.labelSecondary
                                }
                            }
                            onClicked: row.nav !== "" ? page.push(row.nav) : page.menu.perform(row.action)
                        }

                        Rectangle {
                            visible: !row.lastInSection
                            anchors.bottom: parent.bottom
                            x: 72
                            width: parent.width - 72 - 16
                            height: 1
                            color: Qt.rgba(1, 1, 1, 0.1)
                        }
                    }
                }
            }

            Column {
                width: parent.width
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTrId("profile.appVersion")
                    font.pixelSize: 12
                    color: AppColors.labelSecondary
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: page.profile.appVersion
                    font.pixelSize: 12; font.weight: Font.Medium
                    color: AppColors.labelSecondary
                }
            }
        }
    }
}
