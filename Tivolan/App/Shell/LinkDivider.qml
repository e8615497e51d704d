import QtQuick

// The 1-point divider between rows of a card.
Rectangle {
    implicitHeight: 1
    color: Qt.rgba(1, 1, 1, 0.1)
}
