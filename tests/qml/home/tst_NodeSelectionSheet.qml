import QtQuick
import QtTest
import Tivolan.Nodes
import "NodeFixtures.js" as Fixtures

// The node picker on the real node list view model (`rig`, over fake services), its list cached
// from the fixtures' groups; measurements wait until a test lets them through.
TestCase {
    id: testCase
    name: "NodeSelectionSheet"
    width: 402
    height: 874
    when: windowShown
    visible: true

    Component {
        id: sheetComponent
        NodeSelectionSheet {
            width: testCase.width
            height: testCase.height
            visibleScreenHeight: 874
            wobbleTimerRunning: false
            wobbleTick: 10
            property int dismissed: 0
            onDismissRequested: dismissed += 1
        }
    }
    SignalSpy {
        id: picks
        target: testCase.nodes
        signalName: "serverPicked"
    }

    property NodeListViewModel nodes
    property var sheet

    function makeSheet(groups) {
        rig.reset(groups)
        return openSheet()
    }
    function openSheet() {
        nodes = rig.nodes
        sheet = createTemporaryObject(sheetComponent, testCase, { "nodes": nodes })
        verify(sheet)
        verify(waitForRendering(sheet), "the new sheet is drawn")
        return sheet
    }

    function find(name, root) {
        return findChild(root ?? sheet, name)
    }

    // All visible descendants with an objectName, in tree order.
    function collect(item, name, out) {
        out = out ?? []
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.objectName === name && child.visible)
                out.push(child)
            collect(child, name, out)
        }
        return out
    }

    // The slices of the group cards, a head or a row each (of one region, when given).
    function slices(region) {
        const found = []
        const walk = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName.startsWith("node.group.") && child.visible)
                    found.push(child)
                else
                    walk(child)
            }
        }
        walk(sheet)
        return region === undefined ? found : found.filter(s => s.objectName === "node.group." + region)
    }

    // The group sections (their heads) from top to bottom.
    function sections() {
        return slices().filter(s => s.isHead).sort((a, b) => a.mapToItem(sheet, 0, 0).y - b.mapToItem(sheet, 0, 0).y)
    }

    function head(region) {
        return sections().find(s => s.groupId === region)
    }

    // Visible items named `name` in the card of `region`.
    function collectIn(region, name) {
        return slices(region).reduce((all, slice) => collect(slice, name, all), [])
    }

    // The route rows that exist, shown or not.
    function builtRows() {
        const rows = []
        const walk = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName.startsWith("node.row."))
                    rows.push(child)
                walk(child)
            }
        }
        walk(sheet)
        return rows
    }

    function groupUuid(groups, region) {
        return groups.find(g => g.groupId === region).id
    }

    function flatten(groups) {
        return groups.reduce((all, group) => all.concat(group.servers), [])
    }

    function test_opening_refreshes_and_prefetches() {
        rig.reset(Fixtures.loadedGroups())
        rig.failNodeLoads()
        rig.advanceSeconds(121)  // the last load is old enough to be refreshed
        const requests = rig.nodeRequests()
        const measurements = rig.measurements()
        openSheet()
        compare(rig.nodeRequests(), requests + 1)
        compare(rig.measurements(), measurements + 1)
    }

    function test_groups_are_ordered_and_the_best_is_badged() {
        makeSheet(Fixtures.loadedGroups())
        const heads = collect(sheet, "node.groupName")
        // HK (best local 22), JP (41), US (960); SG has no local latency yet.
        compare(heads.length, 4)
        compare(sections().map(g => g.groupId), ["HK", "JP", "US", "SG"])
        compare(heads[1].text, "日本")
        compare(collect(sheet, "node.recommendBadge").length, 1)
        verify(find("node.recommendBadge", head("HK")))
        // Collapsed groups show only their best row.
        compare(collectIn("HK", "node.row.2").length, 1)
        compare(collectIn("HK", "node.row.1").length, 0)
    }

    // A measurement arrives: SG becomes the best group. Its section moves to the top and takes the
    // badge, and every section and row stays the item it was (updated in place, not rebuilt).
    function test_new_latencies_move_sections_in_place() {
        const groups = Fixtures.loadedGroups()
        makeSheet(groups)
        const before = sections()
        const sg = head("SG")
        const hk = head("HK")
        const hkRow = collectIn("HK", "node.row.2")[0]
        rig.measured("SIN 10", 55)  // 55 - 47 = local 8
        verify(waitForRendering(sheet), "the sections are laid out again")
        const after = sections()
        compare(after.map(g => g.groupId), ["SG", "HK", "JP", "US"])
        verify(after[0] === sg)
        verify(after[1] === hk)
        verify(collectIn("HK", "node.row.2")[0] === hkRow)
        compare(after.length, before.length)
        verify(find("node.recommendBadge", sg))
        compare(collect(sheet, "node.recommendBadge").length, 1)
    }

    function test_badge_shows_with_smart_mode_off() {
        makeSheet(Fixtures.loadedGroups())
        nodes.setSmartRecommend(false)
        verify(waitForRendering(sheet), "the change is drawn")
        compare(collect(sheet, "node.recommendBadge").length, 1)
    }

    // What follows a pick (a connection, or word that the running one stays) is the app's answer
    // to serverPicked, whatever the connection's state (the wiring tests hold those rows).
    function test_a_pick_selects_closes_and_is_announced_once() {
        makeSheet(Fixtures.loadedGroups())
        picks.clear()
        const row = find("node.row.12")
        mouseClick(row)
        compare(nodes.selectedServer.name, "HND 12")
        compare(sheet.dismissed, 1)
        compare(picks.count, 1)
    }

    function test_selected_row_is_marked_only_in_its_group() {
        const groups = Fixtures.loadedGroups()
        makeSheet(groups)
        verify(rig.selectServerNamed("HND 12"))
        verify(waitForRendering(sheet), "the change is drawn")
        const radios = collect(sheet, "node.radio").filter(r => r.isSelected)
        compare(radios.length, 1)
        compare(collectIn("JP", "node.radio").filter(r => r.isSelected).length, 1)
        compare(collectIn("HK", "node.radio").filter(r => r.isSelected).length, 0)
        verify(rig.selectServerNamed("HKG 2"))
        compare(collectIn("HK", "node.radio").filter(r => r.isSelected).length, 1)
        compare(collectIn("JP", "node.radio").filter(r => r.isSelected).length, 0)
    }

    function test_unavailable_row_ignores_taps() {
        const groups = Fixtures.loadedGroups()
        groups[0].isExpanded = true
        makeSheet(groups)
        const row = find("node.row.9")
        verify(row)
        compare(row.opacity, 0.55)
        verify(find("node.none", row).visible)
        compare(collect(row, "node.ms.blank").length, 2)
        const selected = nodes.selectedServer ? nodes.selectedServer.name : ""
        mouseClick(row)
        compare(nodes.selectedServer ? nodes.selectedServer.name : "", selected)
        compare(sheet.dismissed, 0)
    }

    // Rows of one city differ by their names.
    function test_rows_show_their_names() {
        makeSheet(Fixtures.downGroups())
        const expect = { 12: "Tokyo Haneda 12", 13: "", 14: "Tokyo Haneda 14", 7: "" }
        for (const id in expect) {
            const row = find("node.row." + id)
            const name = find("node.name", row)
            compare(name.visible, expect[id] !== "", "name of " + id)
            compare(name.text, expect[id])
        }
        verify(find("node.name", find("node.row.8")).truncated)
    }

    // With the run's real texts: nothing of a row, "unavailable" last, runs under its bars.
    function verifyRowsFit() {
        if (qsTrId("nodes.none") === "nodes.none")
            return  // a run without translations shows the keys, longer than any text
        for (const id of [12, 13, 14, 7, 8]) {
            const row = find("node.row." + id)
            const hops = find("node.hops", row)
            const right = hops.mapToItem(row, hops.width, 0).x
            const bars = find("node.radio", row).x - 8 - 12
            verify(right <= bars, "row " + id + ": " + right + " > " + bars)
        }
    }
    function test_head_tap_toggles_and_expanded_group_shows_every_row() {
        const groups = Fixtures.loadedGroups()
        makeSheet(groups)
        mouseClick(find("node.groupHead", head("JP")))
        verify(waitForRendering(sheet), "the expanded group is laid out")
        // Sorted by local latency: HND 12 (41), NRT 5 (389), KIX 9 (no key), top to bottom.
        const rows = ["node.row.12", "node.row.5", "node.row.9"].map(n => collectIn("JP", n))
        compare(rows.map(found => found.length), [1, 1, 1])
        const ys = rows.map(found => found[0].mapToItem(sheet, 0, 0).y)
        verify(ys[0] < ys[1] && ys[1] < ys[2], ys)
        compare(collectIn("JP", "node.divider").length, 2)
        // A one-server group has no expand control; its head still takes taps and shows its one row.
        compare(collectIn("US", "node.groupMore").length, 0)
        mouseClick(find("node.groupHead", head("US")))
        compare(collectIn("US", "node.row.7").length, 1)
        // A second tap folds the group again.
        mouseClick(find("node.groupHead", head("JP")))
        tryVerify(() => collectIn("JP", "node.row.5").length === 0)
        compare(collectIn("JP", "node.row.12").length, 1)
    }

    function test_smart_switch_asks_for_the_opposite_data() {
        return [{ tag: "on", enabled: true, expected: false }, { tag: "off", enabled: false, expected: true }]
    }

    function test_smart_switch_asks_for_the_opposite(data) {
        makeSheet(Fixtures.loadedGroups())
        nodes.setSmartRecommend(data.enabled)
        const smartSwitch = find("node.smartSwitch")
        const knob = find("node.smartSwitch.knob", smartSwitch)
        tryCompare(knob, "x", (smartSwitch.width - knob.width) / 2 + (data.enabled ? 11 : -11))
        mouseClick(smartSwitch)
        compare(nodes.smartRecommendEnabled, data.expected)
        tryCompare(knob, "x", (smartSwitch.width - knob.width) / 2 + (data.expected ? 11 : -11))
    }

    function test_close_button_and_backdrop_dismiss() {
        makeSheet(Fixtures.loadedGroups())
        mouseClick(find("node.sheetClose"))
        compare(sheet.dismissed, 1)
        mouseClick(find("node.backdrop"), 20, 20)
        compare(sheet.dismissed, 2)
        // A tap on the panel itself does not reach the backdrop.
        mouseClick(find("node.header"), 60, 40)
        compare(sheet.dismissed, 2)
    }

    function test_drag_to_dismiss_data() {
        return [{ tag: "80 points stays open", distance: 80, dismissed: 0 },
                { tag: "81 points closes", distance: 81, dismissed: 1 },
                { tag: "upward drag stays open", distance: -60, dismissed: 0 }]
    }

    function test_drag_to_dismiss(data) {
        makeSheet(Fixtures.loadedGroups())
        const header = find("node.header")
        mousePress(header, 100, 30)
        const steps = 8
        for (let i = 1; i <= steps; ++i)
            mouseMove(header, 100, 30 + data.distance * i / steps - (data.distance > 0 ? sheet.dragOffset : 0))
        if (data.distance > 0)
            compare(sheet.dragOffset, data.distance)
        else
            compare(sheet.dragOffset, 0)
        mouseRelease(header, 100, 30 + data.distance - (data.distance > 0 ? sheet.dragOffset : 0))
        compare(sheet.dismissed, data.dismissed)
        tryCompare(sheet, "dragOffset", 0)
    }

    function test_load_failure_replaces_the_list_and_retries() {
        makeSheet(Fixtures.loadedGroups())
        rig.failNodeLoads()
        verify(waitForRendering(sheet), "the error view is drawn")
        verify(find("node.errorView").visible)
        compare(collect(sheet, "node.groupName").length, 0)
        compare(find("node.errorMessage").text, qsTrId("vpn.nodeLoadError"))
        rig.advanceSeconds(121)
        const requests = rig.nodeRequests()
        mouseClick(find("node.refreshList"))
        compare(rig.nodeRequests(), requests + 1)
    }

    function test_no_nodes_shows_only_the_smart_card() {
        makeSheet([])
        verify(find("node.smartCard").visible)
        compare(collect(sheet, "node.flatCard").length + collect(sheet, "node.groupName").length, 0)
        // Drawer height follows the content: header plus the smart card area.
        compare(find("node.scroll").height, sheet.measuredContentHeight)
    }

    function test_long_list_is_capped_and_scrolls() {
        makeSheet(Fixtures.longGroups())
        tryVerify(() => sheet.measuredContentHeight > sheet.panelMaxHeight)
        compare(sheet.panelMaxHeight, 804)
        compare(find("node.scroll").height, 804 - 77)
        compare(find("node.panel").height, 804)
    }

    // The drawer is as tall as what the list shows, in whole points, up to its cap: it grows when
    // a group opens and shrinks back when it folds.
    function test_drawer_follows_its_content() {
        const groups = Fixtures.loadedGroups()
        makeSheet(groups)
        const scroll = find("node.scroll")
        const shown = () => scroll.headerItem.height + slices().reduce((sum, s) => sum + s.height, 0) + scroll.footerItem.height
        const folded = sheet.measuredContentHeight
        compare(folded, Math.round(shown()))
        compare(scroll.height, folded)
        nodes.toggleGroupExpansion(groupUuid(groups, "JP"))
        tryVerify(() => sheet.measuredContentHeight > folded)
        compare(collectIn("JP", "node.divider").length, 2)
        compare(sheet.measuredContentHeight, Math.round(shown()))
        compare(scroll.height, sheet.measuredContentHeight)
        compare(find("node.panel").height, 77 + scroll.height)
        nodes.toggleGroupExpansion(groupUuid(groups, "JP"))
        tryCompare(sheet, "measuredContentHeight", folded)
        compare(scroll.height, folded)
    }

    // At the node list's cap only the rows in sight are made, and a row far down is made when the
    // list is scrolled to it, and can be picked there.
    function test_only_rows_in_sight_are_made_data() {
        return [{ tag: "20 opened groups of 100", groupSize: 100, expanded: true },
                { tag: "2,000 groups of one", groupSize: 1, expanded: false }]
    }

    function test_only_rows_in_sight_are_made(data) {
        makeSheet(Fixtures.capGroups(data.groupSize, data.expanded))
        compare(nodes.servers.count, 2000)
        const scroll = find("node.scroll")
        compare(scroll.height, 804 - 77)
        const inSight = Math.ceil(scroll.height / 48) + 1
        verify(builtRows().length <= inSight, builtRows().length + " rows made")
        verify(collect(sheet, "node.row.1").length === 1, "the first row shows")

        scroll.positionViewAtEnd()
        verify(waitForRendering(sheet), "the end of the list is drawn")
        const last = collect(sheet, "node.row.2000")
        compare(last.length, 1)
        const y = last[0].mapToItem(scroll, 0, 0).y
        verify(y >= 0 && y + last[0].height <= scroll.height, "the last row lies in sight at " + y)
        compare(collect(sheet, "node.row.1").length, 0)
        compare(slices("G0").length, 0, "nothing of the first group is kept")
        verify(builtRows().length <= inSight, builtRows().length + " rows made")
        compare(collectIn(data.groupSize === 1 ? "G1999" : "G1900", "node.row.2000").length, 1)

        mouseClick(last[0])
        compare(nodes.selectedServer.name, "HKG 2000")
        compare(sheet.dismissed, 1)
    }

    function test_slot_seeds_and_tones_of_a_row() {
        const groups = Fixtures.loadedGroups()
        makeSheet(groups)
        compare(collectIn("JP", "node.row.5").length, 0)  // hidden while collapsed
        nodes.toggleGroupExpansion(groupUuid(groups, "JP"))
        verify(waitForRendering(sheet), "the expanded group is laid out")
        const nrt = find("node.row.5")
        const slots = collect(nrt, "node.ms")
        compare(slots.length, 2)
        // 420 total, 31 server: local 389 shows about 130 in the good colour; bars follow 389 (mid).
        compare(slots[0].tone, "good")
        compare(slots[0].seed, 2 * 31 + 1)
        compare(slots[1].seed, 2 * 31 + 2)
        const shown = parseInt(slots[0].text)
        verify(shown >= 117 && shown <= 143, shown)
        compare(nrt.display.bars, 2)
    }

    // Pictures for review by eye, written under the build tree.
    function test_render_data() {
        return [
            { tag: "loaded", groups: Fixtures.loadedGroups(), failed: false },
            { tag: "loading", groups: Fixtures.loadingGroups(), failed: false },
            { tag: "load-failed", groups: Fixtures.loadedGroups(), failed: true },
            { tag: "long-list", groups: Fixtures.longGroups(), failed: false },
            { tag: "down-and-unnamed", groups: Fixtures.downGroups(), failed: false },
            { tag: "cap-scrolled-to-end", groups: Fixtures.capGroups(100, true), failed: false }
        ]
    }

    function test_render(data) {
        makeSheet(data.groups)
        if (data.failed)
            rig.failNodeLoads()
        if (data.tag === "loaded") {
            verify(rig.selectServerNamed("HKG 2"))
            nodes.toggleGroupExpansion(data.groups[0].id)
        }
        if (data.tag === "cap-scrolled-to-end")
            find("node.scroll").positionViewAtEnd()
        // The grab lays out and draws the scene as it is now: no frame to wait for.
        tryVerify(() => sheet.measuredContentHeight > 0)
        wait(0)
        const image = grabImage(sheet)
        compare(image.width, testCase.width)
        image.save(pngDirectory + "/node-sheet-" + data.tag + ".png")
        if (data.tag === "down-and-unnamed")
            verifyRowsFit()
    }
}
