import QtQml

// Which of the root view's sheets the home screen asks for: the sign-in sheet, the node picker, and
// the picker once a sign-in started from it has ended. The root view owns one and presents the sheets.
QtObject {
    property bool showAuthSheet: false
    property bool showNodeSheet: false
    property bool pendingNodeSelection: false
}
