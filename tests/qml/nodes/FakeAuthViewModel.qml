import QtQuick

// Stands in for the sign-in view model: records the toasts the picker asks for.
QtObject {
    property var toasts: []
    function showToast(text, type) {
        toasts = toasts.concat([{ "text": text, "type": type }])
    }
}
