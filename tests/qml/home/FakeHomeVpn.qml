import QtQuick

// Stands in for the connection view model: what the home screen reads, and a log of the
// operations it calls. Texts built by the real view model are looked up the same way here.
QtObject {
    id: fake

    property int status: 0  // VPNStatus: disconnected
    readonly property bool isConnected: status === 2
    readonly property bool isConnecting: status === 1
    readonly property bool isDisconnecting: status === 3
    property bool isConnectSpeedTesting: false
    property bool isAutoRouteSpeedTesting: false
    property string uploadSpeed: "0 KB/s"
    property string downloadSpeed: "0 KB/s"
    property string formattedTime: "00:00:00"
    property string routeName: ""
    readonly property string routeDisplayName: routeName !== "" ? routeName : qsTrId("vpn.autoRoute")
    readonly property bool hasConnectionError: status === 4 || status === 5
    readonly property bool hasNodeError: hasConnectionError
    readonly property bool isButtonDisabled: isConnecting || isDisconnecting || isAutoRouteSpeedTesting
    readonly property string buttonText: status === 1 ? qsTrId("vpn.connectingEllipsis")
                                        : status === 2 ? qsTrId("vpn.disconnect")
                                        : status === 3 ? qsTrId("vpn.disconnectingEllipsis")
                                        : isAutoRouteSpeedTesting ? qsTrId("vpn.connectingEllipsis") : qsTrId("vpn.connectNow")
    property QtObject networkMonitor: QtObject { property int state: 0 }
    property var calls: []

    function record(name) { calls = calls.concat([name]) }
    function count(name) { return calls.filter(c => c === name).length }
    function toggleConnection() { record("toggleConnection") }
    function retryConnectionFromError() { record("retry"); status = 1 }
    function dismissConnectionError() { record("dismiss"); status = 0 }
    function openMembershipWebsite() { record("openMembershipWebsite") }
}
