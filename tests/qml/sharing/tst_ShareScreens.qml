import QtQuick
import QtTest
import Tivolan.Sharing

TestCase {
    id: testCase
    name: "ShareScreens"
    width: 402
    height: 874
    when: windowShown
    visible: true

    Rectangle { anchors.fill: parent; color: "#0A0701" }

    Component {
        id: reportComponent
        ShareReportView {
            width: testCase.width
            height: testCase.height
            viewModel: reportViewModel
            property int dismissed: 0
            onDismissRequested: dismissed += 1
        }
    }
    Component {
        id: drawerComponent
        ShareDrawer {
            property var tapped: []
            onChannelTapped: (id) => tapped.push(id)
        }
    }

    Component {
        id: pickerComponent
        SharePosterPicker {
            width: testCase.width
            height: testCase.height
            viewModel: pickerViewModel
        }
    }

    function test_renderPicker() {
        const view = createTemporaryObject(pickerComponent, testCase)
        tryCompare(pickerViewModel, "isLoading", false)
        // The grab lays out and draws the scene as it is now: no frame to wait for.
        grabImage(view).save(pngDirectory + "/share_picker_" + languageTag + ".png")
        pickerViewModel.dragEnded(-60)
        compare(pickerViewModel.selectedIndex, 1)
        const front = findChild(view, "posterCard_1")
        tryCompare(front, "x", (view.width - view.cardWidth) / 2)  // the move animation has ended
        // The grab lays out and draws the scene as it is now: no frame to wait for.
        grabImage(view).save(pngDirectory + "/share_picker_second_" + languageTag + ".png")
    }

    function channels(n) {
        const out = []
        for (let i = 0; i < n; ++i)
            out.push({ "id": "c" + i, "title": "Chan" + i, "titleKey": "" })
        return out
    }

    function test_drawerRowsAndHeight_data() {
        return [
            { tag: "narrow 389.9: one scrolling row", width: 389.9, count: 4, height: 251, item: (389.9 - 80) / 4 },
            { tag: "402 with four: one row", width: 402, count: 4, height: 251, item: 88.5 },
            { tag: "402 with five: two rows", width: 402, count: 5, height: 338, item: 88.5 },
            { tag: "no channels: still one row", width: 402, count: 0, height: 251, item: 88.5 },
            { tag: "300 wide: items at their minimum", width: 300, count: 3, height: 251, item: 56 },
        ]
    }
    function test_drawerRowsAndHeight(data) {
        const drawer = createTemporaryObject(drawerComponent, testCase,
            { "width": data.width, "availableWidth": data.width, "channels": channels(data.count) })
        compare(drawer.drawerHeight, data.height)
        fuzzyCompare(drawer.itemWidth, data.item, 0.001)
    }

    function test_busyDrawerIgnoresTaps() {
        const drawer = createTemporaryObject(drawerComponent, testCase,
            { "width": 402, "availableWidth": 402, "channels": channels(2), "isBusy": true })
        verify(waitForRendering(drawer), "the drawer is laid out")
        const item = findChild(drawer, "share_channel_c1")
        verify(item)
        mouseClick(item)
        compare(drawer.tapped.length, 0)
        drawer.isBusy = false
        mouseClick(item)
        compare(drawer.tapped, ["c1"])
    }

    Component {
        id: savedImageComponent
        Image { asynchronous: false }
    }

    function itemWithText(item, text, kind) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.visible && child.text === text && String(child).startsWith(kind))
                return child
            const found = itemWithText(child, text, kind)
            if (found)
                return found
        }
        return null
    }

    function openSaveDialog() {
        const view = createTemporaryObject(reportComponent, testCase)
        verify(waitForRendering(view), "the new screen is drawn")
        mouseClick(findChild(view, "share_save_image"))
        const dialog = findChild(view, "saveImageDialog")
        verify(dialog)
        verify(dialog.visible, "the file dialog opened")
        verify(reportViewModel.isSaving)
        verify(waitForRendering(view), "the open dialog is drawn")
        const nameField = findChild(testCase.Window.window.contentItem, "fileNameTextField")
        verify(nameField, "the dialog's file name field")
        return { "view": view, "dialog": dialog, "nameField": nameField }
    }

    // The real file dialog (Qt's own, as on a desktop without a file chooser) opens in the Pictures
    // folder (made for it) with the suggested name whole in its field, and the PNG is written where
    // it was pointed.
    function test_saveImageThroughTheFileDialog() {
        const { view, dialog, nameField } = openSaveDialog()
        grabImage(view).save(pngDirectory + "/share_save_dialog_" + languageTag + ".png")
        compare(String(dialog.currentFolder), picturesFolder)
        compare(nameField.text, reportViewModel.suggestedFileName())
        const room = nameField.width - nameField.leftPadding - nameField.rightPadding
        verify(nameField.contentWidth <= room, "the name fits: " + nameField.contentWidth + " in " + room)

        // As a person would: into the folder, a name typed, Return saves.
        dialog.currentFolder = saveFolder
        nameField.forceActiveFocus()
        nameField.selectAll()
        for (const key of [Qt.Key_R, Qt.Key_E, Qt.Key_P, Qt.Key_O, Qt.Key_R, Qt.Key_T, Qt.Key_Period, Qt.Key_P, Qt.Key_N, Qt.Key_G])
            keyClick(key)
        compare(nameField.text, "report.png")
        keyClick(Qt.Key_Return)
        tryCompare(reportViewModel, "isSaving", false)
        verify(!dialog.visible)
        const file = saveFolder + "/report.png"
        const saved = createTemporaryObject(savedImageComponent, testCase, { "source": file })
        compare(saved.status, Image.Ready)
        verify(saved.sourceSize.width > 0 && saved.sourceSize.height > 0)
    }

    // Return right after the dialog opens saves under the name it offers, where it opened: the name
    // field has the focus from the start, as in any save dialog. (Named to run after the dialog's
    // picture, which shows the Pictures folder empty.)
    function test_saveWithReturnAtOnceUnderTheOfferedName() {
        const { dialog, nameField } = openSaveDialog()
        verify(nameField.activeFocus, "the name field has the focus")
        const name = reportViewModel.suggestedFileName()
        compare(nameField.text, name)
        keyClick(Qt.Key_Return)
        tryCompare(reportViewModel, "isSaving", false)
        verify(!dialog.visible)
        const saved = createTemporaryObject(savedImageComponent, testCase, { "source": picturesFolder + "/" + name })
        compare(saved.status, Image.Ready)
    }

    function test_render() {
        const view = createTemporaryObject(reportComponent, testCase)
        verify(waitForRendering(view), "the new screen is drawn")
        const poster = findChild(view, "sharePoster")
        compare(poster.width, 300)
        const image = grabImage(view)
        image.save(pngDirectory + "/share_report_" + languageTag + ".png")
        // The drawer lists the installed channels and More.
        verify(findChild(view, "share_channel_telegram"))
        verify(findChild(view, "share_channel_whatsapp"))
        verify(findChild(view, "share_channel_more"))
        mouseClick(findChild(view, "share_copy_link"))
        verify(waitForRendering(view), "the copied state is drawn")
        grabImage(view).save(pngDirectory + "/share_report_copied_" + languageTag + ".png")
    }

    function test_renderDrawerOverflow() {
        const drawer = createTemporaryObject(drawerComponent, testCase,
            { "width": 402, "availableWidth": 402, "channels": channels(10), "y": 874 - 338 })
        // The grab lays out and draws the scene as it is now: no frame to wait for.
        grabImage(testCase).save(pngDirectory + "/share_drawer_ten_" + languageTag + ".png")
    }
}
