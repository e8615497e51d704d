import QtQuick
import Tivolan.Design
import Tivolan.Animation
import Tivolan.Controls

// The cold-start screen: the mascot plays once and the text logo slides in from the right; after
// five seconds the splash clears `isShowing` (the shell fades it out) and 0.4 s later says finished.
Item {
    id: root

    // The shell's splash flag; the splash sets it to false when its time is up.
    property bool isShowing: true
    // An AppLanguage: it picks the text logo.
    property int language: AppLanguage.SimplifiedChinese
    // How long the splash stays, from when it is first shown.
    property int holdMs: 5000
    // A picture of the splash at rest: logo in place, mascot on its last frame, no timers.
    property bool still: false
    signal finished()

    property real logoOffsetX: 200.0
    property real logoOpacity: 0.0

    readonly property string logoSource: language === AppLanguage.English ? "qrc:/images/app_text_logo_en.svg"
                                        : language === AppLanguage.TraditionalChinese ? "qrc:/images/app_text_logo_hant.svg"
                                                         : "qrc:/images/app_text_logo_zh.svg"

    Rectangle {
        anchors.fill: parent
        color: AppColors.pageBackground
    }

    // Mascot over logo, centred as a pair. A plain column: the layouts module would be loaded before
    // the first frame for this alone. The logo's row has its size from the start: a column leaves
    // out an item without a size, so a logo still loading would move the mascot once it arrived.
    Column {
        anchors.centerIn: parent
        spacing: 26

        PagAnimationView {
            id: mascot
            objectName: "splashMascot"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 178
            height: 179
            pagFileName: "marlow_cold_start"
            repeatCount: 1
            autoPlay: !root.still
            Component.onCompleted: if (root.still) progress = 1.0
        }
        Item {
            width: mascot.width
            height: 30

            Image {
                id: logo
                objectName: "splashLogo"
                anchors.horizontalCenter: parent.horizontalCenter
                height: parent.height
                width: implicitHeight > 0 ? height * implicitWidth / implicitHeight : 0
                sourceSize.height: 60
                fillMode: Image.PreserveAspectFit
                // Transparent until it slides in, so it is decoded off the GUI thread meanwhile and
                // has nothing to draw until then.
                asynchronous: !root.still
                source: root.logoSource
                opacity: root.logoOpacity
                visible: opacity > 0
                transform: Translate { x: root.logoOffsetX }
                Component.onCompleted: {
                    if (root.still) {
                        root.logoOffsetX = 0
                        root.logoOpacity = 1
                    } else {
                        logoIn.start()
                    }
                }
            }
        }
    }

    SequentialAnimation {
        id: logoIn
        PauseAnimation { duration: 300 }
        ParallelAnimation {
            NumberAnimation { target: root; property: "logoOffsetX"; to: 0; duration: 500; easing.type: Easing.OutQuad }
            NumberAnimation { target: root; property: "logoOpacity"; to: 1.0; duration: 500; easing.type: Easing.OutQuad }
        }
    }

    Timer {
        running: !root.still
        interval: root.holdMs
        onTriggered: {
            root.isShowing = false
            finishing.start()
        }
    }
    Timer {
        id: finishing
        interval: 400
        onTriggered: root.finished()
    }
}
