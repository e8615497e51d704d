import QtQuick
import QtQuick.Controls
import Tivolan.Design

// The bottom drawer of both share screens: channels, copy link, save. Stateless: the screen passes
// the channels and flags and decides what each tap does.
Item {
    id: drawer
    objectName: "shareDrawer"

    property var channels: []          // shareChannel values, in display order
    property real availableWidth: 402
    property bool didCopy: false
    property bool isBusy: false

    signal channelTapped(string channelId)
    signal copyTapped()
    signal saveTapped()
    signal closeTapped()

    readonly property bool narrow: availableWidth < 390
    readonly property int rows: narrow ? 1 : Math.min(2, Math.max(1, Math.ceil(channels.length / 4)))
    readonly property real drawerHeight: rows * 69 + (rows - 1) * 18 + 142 + 40
    readonly property real gridWidth: availableWidth - 48
    readonly property real itemWidth: narrow ? Math.max(56, (gridWidth - 32) * 0.25) : Math.max(56, gridWidth * 0.25)

    implicitWidth: availableWidth
    implicitHeight: drawerHeight
    height: drawerHeight

    UnevenTopRoundedShape {
        anchors.fill: parent
        radius: 48
        fillColor: "#2E2E2E"
    }

    component ChannelItem: AbstractButton {
        id: item
        required property var channel
        objectName: "share_channel_" + channel.id
        width: drawer.itemWidth
        height: 69
        enabled: !drawer.isBusy
        onClicked: drawer.channelTapped(channel.id)
        contentItem: Column {
            spacing: 8
            leftPadding: 2
            rightPadding: 2
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48; height: 48; radius: 24
                color: Qt.rgba(1, 1, 1, 0.08)
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: item.channel.title.length > 0 ? item.channel.title.charAt(0) : ""
                    font.pixelSize: 18
                    font.bold: true
                    color: AppColors.labelPrimary
                }
            }
            Text {
                textFormat: Text.PlainText
                width: item.width - 4
                horizontalAlignment: Text.AlignHCenter
                text: item.channel.titleKey.length > 0 ? qsTrId(item.channel.titleKey) : item.channel.title
                font.pixelSize: 11
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
                elide: Text.ElideRight
                color: AppColors.labelSecondary
            }
        }
        background: Item {}
    }

    Column {
        id: content
        x: 24
        width: drawer.width - 48
        topPadding: 20

        // Header: centred title with the close button at the trailing edge.
        Item {
            width: parent.width
            height: 28
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                //% "Share to"
                text: qsTrId("share.drawerTitle")
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: AppColors.labelPrimary
            }
            AbstractButton {
                objectName: "share_close"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 28; height: 28
                enabled: !drawer.isBusy
                onClicked: drawer.closeTapped()
                contentItem: Text {
                    text: "\u2715"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: AppColors.labelPrimary
                }
                background: Item {}
            }
        }

        Item { width: 1; height: 22 }

        // Channels: one scrolling row when narrow; else rows of four, the last row scrolling when
        // there are more channels than the grid holds.
        Flickable {
            visible: drawer.narrow
            width: parent.width
            height: visible ? 69 : 0
            contentWidth: narrowRow.width
            clip: true
            flickableDirection: Flickable.HorizontalFlick
            Row {
                id: narrowRow
                Repeater {
                    model: drawer.narrow ? drawer.channels : []
                    delegate: ChannelItem { required property var modelData; channel: modelData }
                }
            }
        }
        Column {
            visible: !drawer.narrow
            width: parent.width
            spacing: 18
            Repeater {
                model: drawer.narrow ? 0 : drawer.rows
                delegate: Flickable {
                    id: rowView
                    required property int index
                    readonly property bool overflow: index === drawer.rows - 1 && drawer.rows * 4 < drawer.channels.length
                    width: parent.width
                    height: 69
                    contentWidth: rowItems.width
                    interactive: overflow
                    clip: true
                    Row {
                        id: rowItems
                        Repeater {
                            model: rowView.overflow ? drawer.channels.slice(rowView.index * 4)
                                                    : drawer.channels.slice(rowView.index * 4, rowView.index * 4 + 4)
                            delegate: ChannelItem { required property var modelData; channel: modelData }
                        }
                    }
                }
            }
        }
    }

    // Copy link and save, sharing the width.
    Row {
        id: actions
        x: 24
        width: drawer.width - 48
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        spacing: 12
        AbstractButton {
            objectName: "share_copy_link"
            width: (actions.width - 12) / 2
            height: 48
            enabled: !drawer.isBusy
            onClicked: drawer.copyTapped()
            background: Rectangle { radius: 24; color: Qt.rgba(1, 1, 1, 0.1) }
            contentItem: Text {
                //% "Copy link"
                text: drawer.didCopy ? qsTrId("share.copied") : qsTrId("share.copyLink")
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: AppColors.labelPrimary
            }
        }
        AbstractButton {
            objectName: "share_save_image"
            width: (actions.width - 12) / 2
            height: 48
            enabled: !drawer.isBusy
            onClicked: drawer.saveTapped()
            background: Rectangle { radius: 24; color: "#FF820A" }
            contentItem: Text {
                //% "Save image"
                text: qsTrId("share.saveToAlbum")
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: "#1A1A1A"
            }
        }
    }
}
