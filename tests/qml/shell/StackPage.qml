import QtQuick

// A page the stack builds from its URL; its label must be handed over.
Item {
    required property string label
}
