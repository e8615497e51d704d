import QtQuick

// A stack of pages for the tabs, without the controls module (it would load before the root view's
// first frame): push, pop, replace and clear, each animated or immediate. A page comes in from the
// right edge as the one beneath leaves to the left, and a pop runs it back, in 400 ms on an
// out-cubic curve. Pages fill the stack; only the top one stays visible once a move has ended. Pages
// the stack made from a component or URL are destroyed when they leave it; an item handed over as
// it is goes back to its former parent, hidden.
FocusScope {
    id: stack

    enum Operation { Transition, Immediate }

    // The first page, built with the stack: a component, a URL or an item.
    property var initialItem: null
    readonly property int depth: pages.length
    readonly property bool empty: pages.length === 0
    readonly property Item currentItem: pages.length > 0 ? pages[pages.length - 1].item : null
    // A move is on screen; pages take no pointer input meanwhile.
    readonly property bool busy: moving.running

    // Each entry: { item, owned, formerParent }.
    property var pages: []
    property var leaving: []

    Component.onCompleted: if (initialItem !== null) push(initialItem, {}, NavigationStack.Immediate)

    function push(target, properties, operation) {
        const entry = make(target, properties)
        if (entry === null)
            return null
        const below = currentItem
        pages = pages.concat([entry])
        show(entry.item, below, [], 1, below !== null && operation !== NavigationStack.Immediate)
        return entry.item
    }

    // Nothing goes below the first page.
    function pop(operation) {
        if (pages.length <= 1)
            return null
        const top = pages[pages.length - 1]
        pages = pages.slice(0, -1)
        show(currentItem, top.item, [top], -1, operation !== NavigationStack.Immediate)
        return top.owned ? null : top.item
    }

    function replace(target, properties, operation) {
        const entry = make(target, properties)
        if (entry === null)
            return null
        const gone = pages.length > 0 ? [pages[pages.length - 1]] : []
        pages = pages.slice(0, -1).concat([entry])
        show(entry.item, gone.length > 0 ? gone[0].item : null, gone, 1,
             gone.length > 0 && operation !== NavigationStack.Immediate)
        return entry.item
    }

    function clear() {
        settle()
        const gone = pages
        pages = []
        release(gone)
    }

    function make(target, properties) {
        let source = target
        const isComponent = (value) => value !== null && typeof value === "object" && typeof value.createObject === "function"
        if (!isComponent(source) && !(source instanceof Item))
            source = Qt.createComponent(String(source))
        if (isComponent(source)) {
            if (source.status === Component.Error) {
                console.warn("NavigationStack:", source.errorString())
                return null
            }
            const item = source.createObject(stack, properties || {})
            if (item === null)
                return null
            fill(item)
            return { "item": item, "owned": true, "formerParent": null }
        }
        if (source instanceof Item) {
            const formerParent = source.parent
            source.parent = stack
            for (const name in properties || {})
                source[name] = properties[name]
            fill(source)
            return { "item": source, "owned": false, "formerParent": formerParent }
        }
        console.warn("NavigationStack: cannot show", target)
        return null
    }

    function fill(item) {
        item.width = Qt.binding(() => stack.width)
        item.height = Qt.binding(() => stack.height)
    }

    // Brings `entering` on screen and `exiting` off, sliding `direction` (1 leftwards, -1 rightwards).
    // A move still running ends where it was going first.
    function show(entering, exiting, gone, direction, animated) {
        settle()
        leaving = gone
        if (entering !== null) {
            entering.visible = true
            entering.focus = true
        }
        if (!animated) {
            if (entering !== null)
                entering.x = 0
            if (exiting !== null)
                exiting.x = -direction * width
            finish(exiting)
            return
        }
        enterMove.target = entering
        enterMove.from = direction * width
        exitMove.target = exiting
        exitMove.to = -direction * width
        moving.exiting = exiting
        moving.start()
    }

    function settle() {
        if (!moving.running)
            return
        moving.stop()
        if (enterMove.target !== null)
            enterMove.target.x = 0
        if (exitMove.target !== null)
            exitMove.target.x = exitMove.to
        const exiting = moving.exiting
        moving.exiting = null
        finish(exiting)
    }

    function finish(exiting) {
        if (exiting !== null && exiting !== currentItem)
            exiting.visible = false
        const gone = leaving
        leaving = []
        release(gone)
    }

    function release(entries) {
        for (const entry of entries) {
            if (entry.owned) {
                entry.item.destroy()
            } else {
                entry.item.visible = false
                entry.item.parent = entry.formerParent
            }
        }
    }

    ParallelAnimation {
        id: moving
        property Item exiting: null
        XAnimator { id: enterMove; to: 0; duration: 400; easing.type: Easing.OutCubic }
        XAnimator { id: exitMove; from: 0; duration: 400; easing.type: Easing.OutCubic }
        onFinished: {
            const exiting = moving.exiting
            moving.exiting = null
            stack.finish(exiting)
        }
    }

    // Pointer input waits for the move to end.
    MouseArea {
        anchors.fill: parent
        z: 1
        enabled: stack.busy
        acceptedButtons: Qt.AllButtons
        hoverEnabled: enabled
        onWheel: (wheel) => wheel.accepted = true
    }
}
