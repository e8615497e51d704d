pragma Singleton
import QtQuick

// Opaque areas that lie over other views, as the home mascot needs them to know when it is hidden.
QtObject {
    // A rounded card's opaque area as two rectangles: without its rounded ends, and without its
    // rounded sides.
    function roundedCard(x, y, width, height, radius) {
        return [
            Qt.rect(x, y + radius, width, Math.max(0, height - 2 * radius)),
            Qt.rect(x + radius, y, Math.max(0, width - 2 * radius), height)
        ]
    }

    // The same for a panel rounded at its top only (a sheet rising from the window's bottom edge).
    function roundedTop(x, y, width, height, radius) {
        return [
            Qt.rect(x, y + radius, width, Math.max(0, height - radius)),
            Qt.rect(x + radius, y, Math.max(0, width - 2 * radius), height)
        ]
    }

    // An item's opaqueRects (in its own coordinates) in window coordinates.
    function inWindow(item) {
        return item.opaqueRects.map(r => item.mapToItem(null, r.x, r.y, r.width, r.height))
    }
}
