import QtQuick

// A plain text field: the owner binds `text` and takes `edited`.
AuthFieldBox {
    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
}
