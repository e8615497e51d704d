import QtQuick
import QtQuick.Layouts
import Tivolan.Design
import Tivolan.Controls
import Tivolan.Shell

// One web page inside the window under an optional header with a back button and a title. Qt
// WebEngine is loaded only here, the first time a page is shown. A page closes the viewer by
// navigating to "tivolanback:"; mail, telephone and messenger links go to the desktop.
Item {
    id: root

    // What to load: a web address, or the base name of an HTML file in the app's resources.
    property string url
    property string localResource
    property string title
    property bool showsHeader: true

    // The header's back button; a page's close request.
    signal back()
    signal close()

    // The page's address as loaded once, when the viewer is made.
    // The page could not be loaded: the viewer's own page says so, in the app's colours.
    property bool loadFailed: false

    readonly property url pageUrl: localResource !== "" ? WebPageSource.localResourceURL(localResource)
                                                       : WebPageSource.remoteURL(url)

    Rectangle {
        anchors.fill: parent
        color: AppColors.pageBackground
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            visible: root.showsHeader
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 14
            Layout.bottomMargin: 8
            spacing: 12

            BackButton {
                objectName: "webBack"
                onClicked: root.back()
            }
            Text {
                textFormat: Text.PlainText
                visible: root.title !== ""
                text: root.title
                color: AppColors.labelPrimary
                font.pixelSize: 17
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Item { Layout.fillWidth: true; visible: root.title === "" }
        }

        Loader {
            id: page
            objectName: "webPageLoader"
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: root.visible && String(root.pageUrl) !== ""
            source: active ? WebPageLifetime.pageSource() : ""
            // The page is loaded at run time and not compiled with the module: the linter cannot see its calls.
            onLoaded: item.load(root.pageUrl) // qmllint disable type
            Connections {
                target: page.item
                ignoreUnknownSignals: true
                function onCloseRequested() { root.close() }
                function onFailed() { root.loadFailed = true }
                function onLoaded() { root.loadFailed = false }
            }
        }
    }

    Rectangle {
        objectName: "webLoadFailed"
        visible: root.loadFailed
        x: 0
        y: page.y
        width: parent.width
        height: parent.height - page.y
        color: AppColors.pageBackground

        Column {
            anchors.centerIn: parent
            width: parent.width - 64
            spacing: 6

            Text {
                objectName: "webLoadFailedTitle"
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                //% "This page could not be loaded"
                text: qsTrId("web.loadFailed")
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: AppColors.labelPrimary
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                //% "Check your network connection and try again."
                text: qsTrId("web.loadFailedHint")
                font.pixelSize: 13
                color: AppColors.labelSecondary
            }
            Item { width: 1; height: 10 }
            Rectangle {
                objectName: "webRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.max(131, retryText.implicitWidth + 32)
                height: 44
                radius: 22
                color: AppColors.primary
                Accessible.role: Accessible.Button
                Text {
                    id: retryText
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    //% "Try again"
                    text: qsTrId("web.retry")
                    font.pixelSize: 15
                    font.weight: Font.Medium
                    color: AppColors.labelPrimary
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        root.loadFailed = false
                        if (page.item) page.item.reload() // qmllint disable type
                    }
                }
            }
        }
    }
}
