import QtQuick
import Tivolan.Nodes
import Tivolan.Connection

// Stands in for the connection view model: the properties the picker reads and a log of the
// operations it calls. Tests hand it groups and servers in their stored JSON form; it keeps them
// in the real list models, applied in place like the view model applies its lists.
QtObject {
    id: fake

    property var groupsJson: []
    property var serversJson: []
    readonly property ServerGroupListModel serverGroups: ServerGroupListModel {}
    readonly property ServerListModel servers: ServerListModel {}
    onGroupsJsonChanged: serverGroups.replace(groupsJson)
    onServersJsonChanged: servers.replace(serversJson)
    Component.onCompleted: {
        serverGroups.replace(groupsJson)
        servers.replace(serversJson)
    }
    property var selectedServer: null
    property bool nodeLoadFailed: false
    property var nodeLoadError: null
    property bool smartRecommendEnabled: true
    property bool wobbleEnabled: true
    property int status: VPNStatus.Disconnected
    property var calls: []

    function record(name, argument) {
        calls = calls.concat([{ "name": name, "argument": argument }])
    }
    function callsNamed(name) {
        return calls.filter(call => call.name === name)
    }
    function selectServer(server) {
        record("selectServer", server)
        selectedServer = server
    }
    function refreshNodes() { record("refreshNodes", null) }
    function prefetchLatency(force) { record("prefetchLatency", force) }
    function setSmartRecommend(on) {
        record("setSmartRecommend", on)
        smartRecommendEnabled = on
    }
    function toggleGroupExpansion(groupUuid) {
        record("toggleGroupExpansion", groupUuid)
        groupsJson = groupsJson.map(group => {
            if (group.id !== groupUuid)
                return group
            const copy = Object.assign({}, group)
            copy.isExpanded = !group.isExpanded
            return copy
        })
    }
}
