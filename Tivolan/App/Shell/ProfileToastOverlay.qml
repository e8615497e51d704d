import QtQuick

// The profile page's toasts (a ProfileToast: copyID 0, passwordSet 1, passwordChanged 2,
// inviteLinkUnavailable 3), drawn by the one toast overlay, pinned to the top.
ToastOverlay {
    id: root

    // The ProfileToast value, or nothing.
    property var toast

    function textFor(value) {
        switch (value) {
        case 0: return qsTrId("profile.toastCopyID")
        case 1: return qsTrId("profile.toastPasswordSet")
        case 2: return qsTrId("profile.toastPasswordChanged")
        case 3: return qsTrId("profile.toastInviteLinkUnavailable")
        default: return ""
        }
    }

    alignTop: true
    // error 1 for the unavailable invite link, success 2 for the others
    message: (toast === undefined || toast === null || toast < 0) ? undefined
             : { "text": textFor(toast), "type": toast === 3 ? 1 : 2 }
}
