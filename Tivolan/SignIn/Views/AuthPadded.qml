import QtQuick

// A row of a sign-in page with its outer padding; the content takes the width inside it.
Item {
    id: padded

    property real padTop: 0
    property real padBottom: 0
    property real padHorizontal: 0
    default property alias content: holder.data

    width: parent ? parent.width : 0
    implicitHeight: padTop + padBottom + holder.height

    Item {
        id: holder
        x: padded.padHorizontal
        y: padded.padTop
        width: padded.width - 2 * padded.padHorizontal
        height: childrenRect.height
    }
}
