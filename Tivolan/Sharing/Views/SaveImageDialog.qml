import QtQuick
import QtQuick.Dialogs
// For the Layout properties of Qt's own dialog, set from script below (the linter cannot see them).
import QtQuick.Layouts // qmllint disable unused-imports

// Asks where to save a PNG. Without a desktop file chooser Qt falls back to its own dialog; when
// that cannot be made either, open() leaves it hidden and nothing would ever answer, so a dialog
// that did not open counts as cancelled and the caller's busy cover goes away.
FileDialog {
    id: dialog
    objectName: "saveImageDialog"

    // The address the caller should write to.
    signal chosen(url file)
    signal cancelled()

    function ask(folder, fileName) {
        currentFolder = folder
        selectedFile = folder + "/" + fileName
        open()
        if (!visible) {
            console.warn("the save dialog could not open; the save is cancelled")
            cancelled()
            return
        }
        fitOwnDialog()
        // As in any save dialog, Return at once saves under the name offered.
        if (ownNameField !== null)
            ownNameField.forceActiveFocus()
    }

    // Escape, through the window's own handling: the dialog closes alone, as its Cancel does, and
    // what lies beneath stays. True when it was open.
    function dismiss() {
        if (!visible)
            return false
        reject()
        return true
    }

    // Qt's own dialog (no desktop file chooser) is made for a wide window: in this one its file
    // name field would be a few letters wide, its file type list too narrow to show its one entry,
    // and Return there only takes the name. Its field (Qt names it for its own tests) and the type
    // list each get a whole row, with the buttons on a row of their own below, and Return saves, as
    // Save does. A desktop's chooser has no such field in this window, and is left alone.
    property var ownNameField: null
    function fitOwnDialog() {
        // The window is a Qt Quick one; the linter knows it only as a plain QWindow.
        // qmllint disable type
        const content = dialog.parentWindow ? dialog.parentWindow.contentItem : undefined
        // qmllint enable type
        const field = content ? findNamed(content, "fileNameTextField") : null
        if (field === null || field === ownNameField)
            return
        ownNameField = field
        field.Layout.columnSpan = 2
        field.Layout.rightMargin = 20
        // The row takes what the buttons below leave it, however long the name.
        field.Layout.preferredWidth = 0
        // The type list and the buttons share the row below the name in Qt's layout.
        const row = field.parent ? field.parent.children : []
        for (let i = 0; i < row.length; ++i) {
            const part = row[i]
            if ("currentText" in part && "model" in part) {
                part.Layout.columnSpan = 2
                part.Layout.rightMargin = 20
            } else if ("standardButtons" in part) {
                part.Layout.row = 2
                part.Layout.column = 0
                part.Layout.columnSpan = 3
                part.Layout.alignment = Qt.AlignRight
            }
        }
        // Return both ends the editing (when Qt's dialog takes the name) and accepts, in an order
        // that differs between Qt versions: the dialog saves once both have happened.
        field.accepted.connect(() => {
            if (field.text === takenName)
                acceptTyped()
            else
                returnPressed = true
        })
        field.editingFinished.connect(() => {
            takenName = field.text
            if (returnPressed)
                acceptTyped()
        })
    }
    property string takenName: ""
    property bool returnPressed: false
    function acceptTyped() {
        returnPressed = false
        if (dialog.visible && ownNameField !== null && ownNameField.text.length > 0)
            dialog.accept()
    }
    function findNamed(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findNamed(item.children[i], name)
            if (found !== null)
                return found
        }
        return null
    }

    fileMode: FileDialog.SaveFile
    nameFilters: ["PNG (*.png)"]
    //% "Save image"
    title: qsTrId("share.saveImagePanelTitle")
    //% "Save"
    acceptLabel: qsTrId("share.saveImagePanelPrompt")
    // Qt's own dialog answers with a bare path rather than a file URL.
    onAccepted: {
        const answer = selectedFile.toString()
        chosen(answer.startsWith("/") ? "file://" + encodeURI(answer) : selectedFile)
    }
    onRejected: cancelled()
}
