import QtQuick
import Tivolan.Design

// The profile header's membership card: the plan and its end day, or the offer to activate it.
// No tap action.
Rectangle {
    id: card

    // true: subscribed, showing `expireDate` (the service's day, shown as year/month/day).
    property bool subscribed: false
    property string expireDate: ""

    readonly property color gold: Qt.rgba(0.953, 0.843, 0.643, 1)

    // "yyyy-MM-dd" becomes "yyyy/MM/dd"; anything else is shown as the service sent it.
    function formattedExpireDate(text) {
        const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text)
        if (!match) return text
        const day = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]))
        if (day.getMonth() !== Number(match[2]) - 1) return text
        return match[1] + "/" + match[2] + "/" + match[3]
    }

    implicitHeight: content.implicitHeight + 32
    radius: 16
    border.color: AppColors.surfaceElevated
    border.width: 1
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Qt.rgba(0.345, 0.271, 0.118, 1) }
        GradientStop { position: 0.887; color: AppColors.primaryBackground }
    }

    Column {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 15
        anchors.rightMargin: 15
        spacing: 10

        Row {
            spacing: 10
            AccountSymbol { name: "crown"; size: 20; color: card.gold; anchors.verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                text: card.subscribed ? qsTrId("member.regular") : qsTrId("member.myMembership")
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: card.gold
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        Row {
            visible: card.subscribed
            spacing: 4
            Text {
                textFormat: Text.PlainText
                text: qsTrId("member.expireToPrefix")
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: AppColors.labelPrimary
            }
            Text {
                objectName: "expireDate"
                textFormat: Text.PlainText
                text: card.formattedExpireDate(card.expireDate)
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: AppColors.primary
            }
        }

        Text {
            textFormat: Text.PlainText
            visible: !card.subscribed
            width: parent.width
            text: qsTrId("member.activateBenefits")
            wrapMode: Text.Wrap
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: card.gold
        }
    }
}
