.pragma library

// Node lists in the stored JSON form, for the picker tests and renders.

let counter = 0
function uuid() {
    counter += 1
    const tail = ("000000000000" + counter.toString(16).toUpperCase()).slice(-12)
    return "6F1C0F3E-5B7A-4E53-9D43-" + tail
}

function server(name, flag, ip, displayId, icao, ping, serverLatencyMs) {
    const s = { "id": uuid(), "name": name, "country": flag.toUpperCase(), "flag": flag, "ip": ip, "port": 443,
                "displayId": displayId, "icao": icao, "pingStatus": ping }
    if (serverLatencyMs !== undefined)
        s.serverLatencyMs = serverLatencyMs
    return s
}

function result(ms) { return { "type": "result", "value": ms } }
const idle = { "type": "idle" }
const testing = { "type": "testing" }
const unavailable = { "type": "unavailable" }

function group(name, region, servers, expanded) {
    return { "id": uuid(), "name": name, "flag": region.toLowerCase(), "groupId": region, "servers": servers,
             "isExpanded": !!expanded }
}

// Measured list: HK is recommended (local 22 ms for HKG 2), JP has three nodes, one unavailable.
function loadedGroups() {
    return [
        group("日本", "JP", [server("HND 12", "jp", "198.51.100.12", 12, "RJTT", result(68), 27),
                             server("NRT 5", "jp", "198.51.100.5", 5, "RJAA", result(420), 31),
                             server("KIX 9", "jp", "198.51.100.9", 9, "RJBB", unavailable, 30)]),
        group("美国", "US", [server("LAX 7", "us", "198.51.100.7", 7, "KLAX", result(1000), 40)]),
        group("香港", "HK", [server("HKG 1", "hk", "198.51.100.1", 1, "VHHH", result(38), 12),
                             server("HKG 2", "hk", "198.51.100.2", 2, "VHHH", result(42), 20)]),
        group("新加坡", "SG", [server("SIN 10", "sg", "198.51.100.10", 10, "wsss", testing, 47)])
    ]
}

// Still measuring: nothing has a local latency yet.
function loadingGroups() {
    return [
        group("日本", "JP", [server("HND 12", "jp", "198.51.100.12", 12, "RJTT", testing, 27),
                             server("NRT 5", "jp", "198.51.100.5", 5, "RJAA", idle, 31)]),
        group("香港", "HK", [server("HKG 1", "hk", "198.51.100.1", 1, "VHHH", testing, 12)]),
        group("德国", "DE", [server("FRA 3", "de", "198.51.100.3", 3, "EDDF", idle)]),
        group("Edge", "XQ", [server("EDG 1", "xq", "198.51.100.44", 1, undefined, idle)])
    ]
}

// Opened regions with several nodes down, some of them without a name, in one city each.
function downGroups() {
    return [
        group("日本", "JP", [server("Tokyo Haneda 12", "jp", "198.51.100.12", 12, "RJTT", unavailable, 27),
                             server("", "jp", "198.51.100.13", 13, "RJTT", unavailable, 28),
                             server("Tokyo Haneda 14", "jp", "198.51.100.14", 14, "RJTT", result(1234), 29)], true),
        group("美国", "US", [server("", "us", "198.51.100.7", 7, "KLAX", unavailable, 40),
                             server("Los Angeles 8 with a name longer than the row", "us", "198.51.100.8", 8, "KLAX", unavailable, 41)],
              true)
    ]
}

function longGroups() {
    const regions = [["JP", "RJTT"], ["HK", "VHHH"], ["SG", "WSSS"], ["US", "KLAX"], ["KR", "RKSI"],
                     ["TW", "RCTP"], ["DE", "EDDF"], ["GB", "EGLL"], ["FR", "LFPG"], ["NL", "EHAM"],
                     ["CA", "CYVR"], ["AU", "YSSY"]]
    return regions.map((entry, i) => group(entry[0], entry[0], [
        server(entry[1].slice(1) + " " + (i + 1), entry[0].toLowerCase(), "203.0.113." + (i + 1), i + 1, entry[1],
               result(60 + i * 37), 10 + i * 5),
        server(entry[1].slice(1) + " " + (i + 20), entry[0].toLowerCase(), "203.0.113." + (i + 50), i + 20, entry[1],
               result(90 + i * 41), 20 + i * 5)], i % 3 === 0))
}

// The node list at its cap: 2,000 nodes in groups of `groupSize`, opened or not. Every node is
// measured, and the local latency grows with the display id, so nodes and groups keep this order:
// display id 2000 is the last row of the list.
function capGroups(groupSize, expanded) {
    const groups = []
    for (let start = 0; start < 2000; start += groupSize) {
        const servers = []
        for (let id = start + 1; id <= start + groupSize; ++id)
            servers.push(server("HKG " + id, "hk", "10.0." + (id >> 8) + "." + (id & 255), id, "VHHH", result(100 + id), 20))
        groups.push(group("G" + start, "G" + start, servers, expanded))
    }
    return groups
}
