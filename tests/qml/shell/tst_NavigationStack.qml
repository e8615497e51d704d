import QtQuick
import QtTest
import Tivolan.Controls

// The tabs' page stack: what each move leaves on the stack and on screen, which pages it destroys,
// and that a page takes no clicks while it slides.
TestCase {
    id: testCase
    name: "NavigationStack"
    width: 402
    height: 780
    when: windowShown
    visible: true

    Component {
        id: pageComponent
        Rectangle {
            property string label
            property int clicks: 0
            color: "steelblue"
            objectName: "page " + label
            MouseArea { anchors.fill: parent; onClicked: parent.clicks += 1 }
            Component.onDestruction: testCase.destroyedLabels.push(label)
        }
    }
    Component {
        id: stackComponent
        NavigationStack {
            width: 402
            height: 780
            initialItem: pageComponent.createObject(null, { "label": "first" })
        }
    }
    Item { id: formerHome }

    property var stack: null
    property var first: null
    property var destroyedLabels: []

    function init() {
        destroyedLabels = []
        stack = createTemporaryObject(stackComponent, testCase)
        verify(stack !== null)
        first = stack.currentItem
        verify(first !== null)
    }

    function settled() {
        tryCompare(stack, "busy", false, 2000)
    }

    function wasDestroyed(label) {
        // Destruction is deferred to the event loop.
        wait(0)
        return destroyedLabels.indexOf(label) >= 0
    }

    // Each row starts from the first page with "second" pushed at once, and runs one move.
    function test_moves_data() {
        return [
            { tag: "push, animated", animated: true, depth: 3, top: "third", secondGone: false,
              move: (s) => s.push(pageComponent, { "label": "third" }) },
            { tag: "push, immediate", animated: false, depth: 3, top: "third", secondGone: false,
              move: (s) => s.push(pageComponent, { "label": "third" }, NavigationStack.Immediate) },
            { tag: "pop, animated", animated: true, depth: 1, top: "first", secondGone: true,
              move: (s) => s.pop() },
            { tag: "pop, immediate", animated: false, depth: 1, top: "first", secondGone: true,
              move: (s) => s.pop(NavigationStack.Immediate) },
            { tag: "replace, animated", animated: true, depth: 2, top: "third", secondGone: true,
              move: (s) => s.replace(pageComponent, { "label": "third" }) },
            { tag: "replace, immediate", animated: false, depth: 2, top: "third", secondGone: true,
              move: (s) => s.replace(pageComponent, { "label": "third" }, NavigationStack.Immediate) },
            { tag: "clear", animated: false, depth: 0, top: "", secondGone: true,
              move: (s) => s.clear() },
        ]
    }
    function test_moves(data) {
        const second = stack.push(pageComponent, { "label": "second" }, NavigationStack.Immediate)
        verify(!stack.busy)
        verify(second.visible && !first.visible)

        data.move(stack)
        // The count and the top change with the call; the screen follows.
        compare(stack.depth, data.depth)
        compare(stack.currentItem ? stack.currentItem.label : "", data.top)
        compare(stack.busy, data.animated)
        settled()

        compare(wasDestroyed("second"), data.secondGone)
        const shown = []
        for (let i = 0; i < stack.children.length; ++i) {
            const child = stack.children[i]
            if (child.objectName.startsWith("page ") && child.visible)
                shown.push(child.label)
        }
        compare(shown, data.top === "" ? [] : [data.top], "only the top page is left on screen")
        if (stack.currentItem) {
            compare(stack.currentItem.x, 0)
            compare([stack.currentItem.width, stack.currentItem.height], [stack.width, stack.height])
            verify(stack.currentItem.focus)
        }
    }

    // Going forward the page beneath leaves to the left; going back the page on top leaves to the
    // right, and the page it uncovers comes back from the left.
    function test_pages_slide_the_way_they_go() {
        const second = stack.push(pageComponent, { "label": "second" })
        verify(stack.busy)
        settled()
        compare(first.x, -stack.width)

        const third = stack.push(pageComponent, { "label": "third" })
        settled()
        compare(second.x, -stack.width)
        stack.pop()
        // Both on screen while the move runs; the uncovered page is under way from the left.
        verify(second.visible && third.visible)
        settled()
        verify(wasDestroyed("third"))
        compare(second.x, 0)

        // The first page never goes.
        stack.pop()
        settled()
        compare(stack.pop(), null)
        compare(stack.depth, 1)
        compare(stack.currentItem, first)
    }

    function test_page_takes_no_clicks_while_it_slides() {
        const second = stack.push(pageComponent, { "label": "second" })
        verify(stack.busy)
        mouseClick(stack, stack.width / 2, stack.height / 2)
        compare(second.clicks + first.clicks, 0)
        settled()
        mouseClick(stack, stack.width / 2, stack.height / 2)
        compare(second.clicks, 1)
    }

    // A move asked for while another runs ends the first where it was going.
    function test_move_during_a_move_finishes_the_first() {
        stack.push(pageComponent, { "label": "second" })
        stack.pop()
        compare(stack.depth, 1)
        settled()
        verify(wasDestroyed("second"))
        verify(first.visible)
        compare(first.x, 0)
    }

    // By URL, with the page's required properties; an item handed over as it is goes back where it
    // came from when it leaves, hidden and whole.
    function test_pages_by_url_and_by_item() {
        const byUrl = stack.push(Qt.resolvedUrl("StackPage.qml"), { "label": "by url" }, NavigationStack.Immediate)
        verify(byUrl !== null)
        compare(byUrl.label, "by url")

        const handed = pageComponent.createObject(formerHome, { "label": "handed" })
        stack.push(handed, {}, NavigationStack.Immediate)
        compare(handed.parent, stack)
        stack.clear()
        compare(stack.depth, 0)
        verify(!wasDestroyed("handed"))
        compare(handed.parent, formerHome)
        verify(!handed.visible)
        handed.destroy()
    }
}
