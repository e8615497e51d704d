import QtQuick
import Tivolan.Nodes
import QtQuick.Window
import QtQuick.Controls.Basic
import Tivolan.Design

// The node picker: a drawer at the bottom of the window over a dimmed backdrop. It reads the node
// list view model `nodes` (serverGroups as a ServerGroupListModel in display order, whose entries
// the list shows, servers as a ServerListModel, selectedServer, nodeLoadFailed, nodeLoadError,
// smartRecommendEnabled, wobbleEnabled) and calls its pickServer(server) with the Server value,
// refreshNodes(), prefetchLatency(force), toggleGroupExpansion(groupUuid) and setSmartRecommend(on).
// A pick closes the drawer; what follows it (a connection, or word that the running one stays) is
// the app's answer to the view model's serverPicked.
Item {
    id: sheet

    required property NodeListViewModel nodes
    // "zh-Hans", "zh-Hant" or "en": the app language, for region names.
    property string localeIdentifier: "zh-Hans"
    // Height of the main screen's visible frame; 0 when there is no screen.
    property real visibleScreenHeight: Screen.desktopAvailableHeight
    // Advances the latency wobble every 1.6 s while the drawer is shown.
    property bool wobbleTimerRunning: true
    property real wobbleTick: NodeRules.wobbleTick(Date.now())

    signal dismissRequested()

    // Where the drawer hides what lies beneath: below its rounded top, and between its rounded corners.
    readonly property var opaqueRects: Covers.roundedTop(0, panel.y, width, panel.height, 24)

    property real dragOffset: 0
    property real measuredContentHeight: 0
    readonly property color primaryBackground: "#141416"  // catalogue "PrimaryBackground"

    readonly property int groupCount: nodes.serverGroups ? nodes.serverGroups.count : 0
    readonly property string selectedUuid: nodes.selectedServer ? nodes.selectedServer.id : ""
    // The groups' heads and rows; the servers themselves when there are no groups; nothing while
    // the error view shows.
    readonly property var listModel: nodes.nodeLoadFailed ? null : groupCount > 0 ? nodes.serverGroups.entries : nodes.servers
    readonly property real panelMaxHeight: NodeRules.panelMaxHeight(height, visibleScreenHeight)
    readonly property real scrollHeight: NodeRules.scrollViewHeight(panelMaxHeight, measuredContentHeight)

    function isSelected(uuid) {
        return sheet.selectedUuid !== "" && sheet.selectedUuid === uuid
    }

    // The delegate goes with its model: the list is emptied first, so no entry is made from a
    // model the delegate does not fit.
    function showList() {
        scroll.model = null
        scroll.delegate = groupCount > 0 ? groupEntry : flatEntry
        scroll.model = listModel
        scroll.currentIndex = -1
    }
    onListModelChanged: showList()

    function select(server) {
        sheet.dismissRequested()
        nodes.pickServer(server)
    }

    function endDrag(translation) {
        if (NodeRules.dragDismisses(translation))
            sheet.dismissRequested()
        springBack.restart()
    }

    Component.onCompleted: {
        showList()
        nodes.refreshNodes()
        nodes.prefetchLatency(false)
    }

    Timer {
        interval: 1600
        repeat: true
        running: sheet.visible && sheet.wobbleTimerRunning && sheet.Window.visibility !== Window.Minimized
        onTriggered: sheet.wobbleTick = NodeRules.wobbleTick(Date.now())
    }

    NumberAnimation {
        id: springBack
        target: sheet
        property: "dragOffset"
        to: 0
        duration: 300
        easing.type: Easing.OutBack
        easing.overshoot: 0.6
    }

    Rectangle {
        id: backdrop
        objectName: "node.backdrop"
        anchors.fill: parent
        color: "black"
        opacity: 0.6
        MouseArea {
            anchors.fill: parent
            onClicked: sheet.dismissRequested()
        }
    }

    Item {
        id: panel
        objectName: "node.panel"
        width: parent.width
        height: header.height + scroll.height
        y: sheet.height - height + Math.max(sheet.dragOffset, 0)

        // Swallows taps so they do not reach the backdrop.
        MouseArea { anchors.fill: parent }

        RoundedCornerShape {
            anchors.fill: parent
            radius: 24
            corners: NodeRules.topLeft | NodeRules.topRight
            fillColor: sheet.primaryBackground
        }

        Item {
            id: header
            objectName: "node.header"
            width: parent.width
            height: 77

            MouseArea {
                id: dragArea
                anchors.fill: parent
                property real startX: 0
                property real startY: 0
                property bool dragging: false

                function translation(mouse) {
                    const p = mapToItem(null, mouse.x, mouse.y)
                    return Qt.point(p.x - startX, p.y - startY)
                }
                onPressed: mouse => {
                    const p = mapToItem(null, mouse.x, mouse.y)
                    startX = p.x
                    startY = p.y
                    dragging = false
                    springBack.stop()
                }
                onPositionChanged: mouse => {
                    const t = translation(mouse)
                    if (!dragging && Math.hypot(t.x, t.y) >= 10)
                        dragging = true
                    if (dragging && t.y > 0)
                        sheet.dragOffset = t.y
                }
                onReleased: mouse => {
                    if (dragging)
                        sheet.endDrag(translation(mouse).y)
                    dragging = false
                }
            }

            Rectangle {
                objectName: "node.grip"
                x: (parent.width - width) / 2
                y: 12
                width: 40
                height: 4
                radius: 2
                color: Qt.rgba(1, 1, 1, 0.1)
            }

            Item {
                id: titleRow
                y: 16
                width: parent.width
                height: 61

                Text {
                    textFormat: Text.PlainText
                    x: 24
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTrId("nodes.title")
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    color: AppColors.labelPrimary
                }
                Rectangle {
                    id: closeButton
                    objectName: "node.sheetClose"
                    anchors.right: parent.right
                    anchors.rightMargin: 24
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    radius: 16
                    color: AppColors.surfaceElevated
                    Accessible.role: Accessible.Button
                    NodeSymbol {
                        anchors.centerIn: parent
                        name: "xmark"
                        size: 13
                        lineWidth: 1.8
                        color: AppColors.labelPrimary
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: sheet.dismissRequested()
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: AppColors.strokeSubtle
                }
            }
        }

        // Only the entries in sight are made: the list may hold 2,000 nodes. The drawer takes the
        // list's height up to its cap; past the entries made so far, the list estimates it.
        ListView {
            id: scroll
            objectName: "node.scroll"
            anchors.top: header.bottom
            width: parent.width
            height: sheet.scrollHeight
            clip: true
            // Nothing past the edges (no current item is kept either): the wobble tick reaches only
            // entries on screen.
            cacheBuffer: 0
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator { active: scroll.contentHeight > scroll.height }
            onContentHeightChanged: sheet.measuredContentHeight = NodeRules.nextContentHeight(sheet.measuredContentHeight, contentHeight)

            header: Column {
                width: scroll.width
                topPadding: 24
                spacing: 12

                Item {
                    id: smartCard
                    x: 16
                    width: parent.width - 32
                    height: Math.max(smartTexts.implicitHeight, smartSwitch.height) + 24

                    NodeCardBackground { anchors.fill: parent }
                    Column {
                        id: smartTexts
                        x: 20
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 40 - smartSwitch.width - 12
                        spacing: 2
                        Text {
                            objectName: "node.smartCard"
                            textFormat: Text.PlainText
                            width: parent.width
                            text: qsTrId("nodes.smart")
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            color: AppColors.labelPrimary
                            wrapMode: Text.Wrap
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: qsTrId("nodes.smartDesc")
                            font.pixelSize: 12
                            color: AppColors.labelTertiary
                            wrapMode: Text.Wrap
                        }
                    }
                    SmartSwitch {
                        id: smartSwitch
                        anchors.right: parent.right
                        anchors.rightMargin: 20
                        anchors.verticalCenter: parent.verticalCenter
                        isOn: sheet.nodes.smartRecommendEnabled
                        knobTravel: 11
                        onToggle: sheet.nodes.setSmartRecommend(!sheet.nodes.smartRecommendEnabled)
                    }
                }

                Column {
                    id: errorView
                    objectName: "node.errorView"
                    visible: sheet.nodes.nodeLoadFailed
                    width: parent.width
                    topPadding: 40

                    NodeErrorImage { anchors.horizontalCenter: parent.horizontalCenter }
                    Item { width: 1; height: 16 }
                    Column {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: parent.width - 64
                        spacing: 6
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: qsTrId("node.loadFailed")
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                            color: AppColors.labelPrimary
                        }
                        Text {
                            objectName: "node.errorMessage"
                            textFormat: Text.PlainText
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: sheet.nodes.nodeLoadError ? sheet.nodes.nodeLoadError : qsTrId("node.retryHint")
                            font.pixelSize: 13
                            color: AppColors.labelSecondary
                        }
                    }
                    Item { width: 1; height: 16 }
                    Rectangle {
                        objectName: "node.refreshList"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 131
                        height: 44
                        radius: 22
                        color: AppColors.primary
                        Accessible.role: Accessible.Button
                        Text {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: qsTrId("node.refreshList")
                            font.pixelSize: 15
                            font.weight: Font.Medium
                            color: AppColors.labelPrimary
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: sheet.nodes.refreshNodes()
                        }
                    }
                }
            }

            footer: Item {
                width: scroll.width
                height: 56
            }
        }

        // A group's head and each row it shows.
        Component {
            id: groupEntry
            ServerGroupSection {
                required property bool isRecommended
                width: scroll.width
                spacingAbove: 12
                showsRecommendBadge: isRecommended
                selectedUuid: sheet.selectedUuid
                localeIdentifier: sheet.localeIdentifier
                wobbleEnabled: sheet.nodes.wobbleEnabled
                wobbleTick: sheet.wobbleTick
                onToggle: sheet.nodes.toggleGroupExpansion(groupUuid)
                onSelect: server => sheet.select(server)
            }
        }

        // A node of a list without groups.
        Component {
            id: flatEntry
            Item {
                id: flatItem
                required property var server
                required property var route
                required property string uuid
                width: scroll.width
                height: 12 + card.height
                FlatRouteCard {
                    id: card
                    x: 16
                    y: 12
                    width: parent.width - 32
                    server: flatItem.server
                    route: flatItem.route
                    isSelected: sheet.isSelected(flatItem.uuid)
                    wobbleEnabled: sheet.nodes.wobbleEnabled
                    wobbleTick: sheet.wobbleTick
                    onSelect: sheet.select(flatItem.server)
                }
            }
        }
    }
}
