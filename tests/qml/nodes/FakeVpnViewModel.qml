import QtQuick

// Stands in for the connection view model: the properties the picker reads and a log of the
// operations it calls. Servers and groups are plain objects in their stored JSON form.
QtObject {
    id: fake

    property var serverGroups: []
    property var servers: []
    property var selectedServer: null
    property bool nodeLoadFailed: false
    property var nodeLoadError: null
    property bool smartRecommendEnabled: true
    property bool wobbleEnabled: true
    property var status: "disconnected"  // a case name, or its position as a C++ enum reaches QML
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
    function toggleGroupExpansion(groupId) {
        record("toggleGroupExpansion", groupId)
        serverGroups = serverGroups.map(group => {
            if (group.id !== groupId)
                return group
            const copy = Object.assign({}, group)
            copy.isExpanded = !group.isExpanded
            return copy
        })
    }
}
