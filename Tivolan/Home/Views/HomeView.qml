import QtQuick
import Tivolan.Connection
import Tivolan.Design
import Tivolan.Home
import Tivolan.Animation
import Tivolan.Controls

// The home tab: text logo and network notice, membership pill, mascot with speeds, connection
// timer, membership banner or connect button, and the route row; the connection error popup lies
// over it. It holds no state: the sheet flags belong to the root view, which hands them in as
// `sheets` (showAuthSheet, showNodeSheet, pendingNodeSelection) and presents the sheets.
Item {
    id: home

    required property VPNViewModel vpn
    // Its monitor's state shows the no-network notice by the logo.
    required property NetworkNoticeViewModel network
    // The membership as MembershipViewModel publishes it: its kind (a MembershipState) and the
    // pill's two texts. The root view binds them; the home screen does not know the account area.
    required property int membershipKind
    required property string timerLabelText
    required property string memberExpiryText
    // Whether a session exists: the connect button and the route row ask for a sign-in without one.
    required property bool loggedIn
    // The root view's sheet flags.
    required property SheetFlags sheets
    // An AppLanguage: it picks the text logo.
    property int language: AppLanguage.SimplifiedChinese
    // Opaque areas laid over this screen (cards, sheet panels), in window coordinates.
    property var coverRects: []

    readonly property int status: vpn.status
    readonly property bool activeLook: status === VPNStatus.Connected || status === VPNStatus.Disconnecting

    function handleTimerTap() {
        if (membershipKind === MembershipState.MemberActive || membershipKind === MembershipState.NoMembership)
            vpn.openMembershipWebsite()
    }

    implicitWidth: 402
    implicitHeight: 874

    component SpeedRow: Row {
        property alias icon: speedIcon.source
        property alias value: speedText.text
        anchors.right: parent ? parent.right : undefined
        spacing: 4
        Image {
            asynchronous: ImageDecoding.offThread
            id: speedIcon
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            sourceSize.width: 32; sourceSize.height: 32
        }
        Text {
            id: speedText
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            color: AppColors.labelPrimary
            font.pixelSize: 11  // 11.39 in the design; pixel sizes are whole
            font.weight: Font.Medium
        }
    }

    // The sign-in follow-up: reacts to the change, not to the value at first appearance.
    onLoggedInChanged: {
        if (loggedIn && sheets.pendingNodeSelection) {
            sheets.pendingNodeSelection = false
            sheets.showNodeSheet = true
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0.039, 0.027, 0.004, 1)
    }
    Rectangle {
        objectName: "home.connectedBackground"
        anchors.fill: parent
        opacity: home.activeLook ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        gradient: Gradient {
            GradientStop { position: 0.0; color: HomeLayout.connectedTop }
            GradientStop { position: 0.5; color: HomeLayout.connectedBottom }
            GradientStop { position: 1.0; color: HomeLayout.connectedBottom }
        }
    }

    Column {
        anchors.fill: parent
        spacing: 0

        // Header
        Item {
            width: parent.width
            height: 44
            Item {
                x: 16
                y: 8
                width: parent.width - 32
                height: 36
                Image {
                    asynchronous: ImageDecoding.offThread
                    objectName: "home.textLogo"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    height: 20
                    fillMode: Image.PreserveAspectFit
                    sourceSize.height: 40
                    source: home.language === AppLanguage.TraditionalChinese ? "qrc:/images/app_text_logo_hant.svg"
                          : home.language === AppLanguage.English ? "qrc:/images/app_text_logo_en.svg"
                                                : "qrc:/images/app_text_logo_zh.svg"
                }
                // Made while the network is down, as the speeds and the timer are made while
                // connected: the home view is built at start, when none of them shows.
                Loader {
                    objectName: "home.networkNotice"
                    active: home.network.networkMonitor && home.network.networkMonitor.state === NetworkState.Disconnected
                    visible: active
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: Row {
                        spacing: 4
                        Image {
                            asynchronous: ImageDecoding.offThread
                            anchors.verticalCenter: parent.verticalCenter
                            width: 20
                            height: 20
                            source: "qrc:/images/icon_wifi_warning.svg"
                            sourceSize.width: 40; sourceSize.height: 40
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTrId("home.networkUnavailable")
                            color: AppColors.labelSecondary
                            font.pixelSize: 12
                        }
                    }
                }
            }
        }

        Flickable {
            id: scroller
            objectName: "home.scroller"
            width: parent.width
            height: parent.height - 44
            contentHeight: content.height
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: content
                x: 16
                width: scroller.width - 32
                spacing: 0

                Item { width: 1; height: 20 }
                MembershipPill {
                    width: parent.width
                    richLabel: home.membershipKind === MembershipState.NotReported
                               ? qsTrId("home.membershipPending")
                               : HomeRules.timerLabel(home.membershipKind === MembershipState.MemberActive,
                                                      home.timerLabelText, home.memberExpiryText)
                    onClicked: home.handleTimerTap()
                }

                Item { width: 1; height: 40 }
                Item {
                    id: mascotAndSpeed
                    objectName: "home.mascotAndSpeed"
                    width: parent.width
                    height: 215
                    PagAnimationView {
                        id: mascot
                        objectName: "home.mascot"
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 15
                        width: 200
                        height: 200
                        pagFileName: home.activeLook ? "marlow_connected" : "marlow_idle"
                        repeatCount: 0
                        autoPlay: true
                        // It rests while wholly hidden; the place where it sits moves with the scroll.
                        covered: {
                            scroller.contentY; mascotAndSpeed.y; home.width; home.height
                            const r = mapToItem(null, 0, 0, width, height)
                            return home.coverRects.some(c => c.x <= r.x && c.y <= r.y && c.x + c.width >= r.x + r.width
                                                             && c.y + c.height >= r.y + r.height)
                        }
                    }
                    Loader {
                        objectName: "home.speeds"
                        active: home.activeLook
                        visible: active
                        anchors.right: parent.right
                        anchors.top: parent.top
                        sourceComponent: Column {
                            spacing: 6
                            // Two fixed rows: a new speed text changes one text, it builds nothing.
                            SpeedRow { icon: "qrc:/images/icon_upload.svg"; value: home.vpn.uploadSpeed }
                            SpeedRow { icon: "qrc:/images/icon_download.svg"; value: home.vpn.downloadSpeed }
                        }
                    }
                }

                Item { width: 1; height: 20; visible: home.activeLook }
                Loader {
                    objectName: "home.connectionTimer"
                    active: home.activeLook
                    visible: active
                    width: parent.width
                    sourceComponent: Column {
                        height: 54
                        spacing: 4
                        Text {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: qsTrId("home.connectionDuration")
                            color: Qt.rgba(0.635, 0.62, 0.612, 1)
                            font.pixelSize: 15
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: home.vpn.formattedTime
                            color: AppColors.labelPrimary
                            font.pixelSize: 28
                            font.weight: Font.Medium
                            font.family: "DejaVu Sans Mono"
                        }
                    }
                }

                Item {
                    width: 1
                    height: home.activeLook ? 20 : 40
                    visible: banner.visible || connectButton.visible
                }
                // The offer and the connect button each show for one kind of membership; each is
                // made when its kind comes (a first launch has neither).
                Loader {
                    id: banner
                    objectName: "home.banner"
                    active: home.membershipKind === MembershipState.NoMembership
                    visible: active
                    width: parent.width
                    sourceComponent: StatusBannerView {
                        onClicked: home.handleTimerTap()
                    }
                }
                Loader {
                    id: connectButton
                    active: home.membershipKind === MembershipState.MemberActive
                    visible: active
                    width: parent.width
                    sourceComponent: Item {
                        height: 58
                        ConnectButton {
                            anchors.horizontalCenter: parent.horizontalCenter
                            vpn: home.vpn
                            loggedIn: home.loggedIn
                            onSignInRequested: home.sheets.showAuthSheet = true
                        }
                    }
                }

                Item { width: 1; height: 40 }
                RouteEntry {
                    objectName: "home.routeEntry"
                    width: parent.width
                    routeName: home.membershipKind === MembershipState.NoMembership ? "" : home.vpn.routeDisplayName
                    showsError: home.vpn.hasNodeError && home.membershipKind !== MembershipState.NoMembership
                    onClicked: {
                        if (home.membershipKind === MembershipState.NoMembership)
                            return
                        if (home.loggedIn) {
                            home.sheets.showNodeSheet = true
                        } else {
                            home.sheets.pendingNodeSelection = true
                            home.sheets.showAuthSheet = true
                        }
                    }
                }
                Item { width: 1; height: 100 }
            }
        }
    }

    // Built only while shown: its shadow compiles a shader, which the first frame need not wait for.
    Loader {
        objectName: "home.connectionError"
        anchors.fill: parent
        active: visible
        Component.onCompleted: setSource("ConnectionErrorAlert.qml", { "vpn": home.vpn })
        visible: opacity > 0
        opacity: home.vpn.hasConnectionError ? 1 : 0
        scale: home.vpn.hasConnectionError ? 1 : 0.95
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        Behavior on scale { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
    }
}
