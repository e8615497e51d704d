import QtQuick
import QtQuick.Dialogs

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
        }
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
