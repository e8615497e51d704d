import QtQuick
import QtQuick.Controls
import Tivolan.Design
import Tivolan.Account

// Binding a phone number: area code, number and SMS code, or the bound number masked with a
// button to change it. Every rule is the view model's; the page forwards taps and typing.
Rectangle {
    id: page

    required property PhoneBindViewModel viewModel
    // The number stored at the last successful bind on this device (E.164), "" when none.
    property string boundPhone: ""
    property int language: 0
    property bool showAreaSheet: false

    // Escape: the area-code sheet closes first; true when something closed.
    function closeTopmost() {
        if (!showAreaSheet) return false
        showAreaSheet = false
        return true
    }
    signal close()

    // Return in either field binds, as the button does, once the form allows it.
    function submit() {
        if (page.viewModel.canSubmit)
            page.viewModel.startSubmit()
    }

    readonly property string displayedNumber: viewModel.boundDisplay !== "" ? viewModel.boundDisplay : boundPhone
    readonly property bool boundFace: displayedNumber !== "" && !viewModel.isEditing
    readonly property color ink: Qt.rgba(26 / 255, 18 / 255, 8 / 255, 1)

    objectName: "phone_bind_view"
    color: AppColors.pageBackground
    Component.onCompleted: viewModel.prefillBound(boundPhone)

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        width: Math.min(parent.width - 32, 480)
        spacing: 20

        Row {
            spacing: 12
            AbstractButton {
                objectName: "phone_bind_back"
                implicitWidth: 34; implicitHeight: 34
                background: Rectangle { radius: 17; color: AppColors.surfaceElevated }
                contentItem: Item {
                    AccountSymbol { anchors.centerIn: parent; name: "chevron.left"; size: 16; color: AppColors.labelPrimary }
                }
                onClicked: page.close()
            }
            Text {
                textFormat: Text.PlainText
                height: 34
                verticalAlignment: Text.AlignVCenter
                text: qsTrId("phoneBind.title")
                font.pixelSize: 17; font.weight: Font.DemiBold
                color: AppColors.labelPrimary
            }
        }

        Rectangle {
            width: parent.width
            height: page.boundFace ? 60 : form.implicitHeight
            radius: 20
            color: AppColors.surfaceElevated

            // Bound face.
            Item {
                visible: page.boundFace
                anchors.fill: parent
                Text {
                    objectName: "phoneBind.boundNumber"
                    textFormat: Text.PlainText
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.displayedNumber
                    font.pixelSize: 16; font.weight: Font.Medium
                    color: AppColors.labelTertiary
                }
                AbstractButton {
                    objectName: "phoneBind.changeButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    height: 30
                    leftPadding: 14; rightPadding: 14
                    background: Rectangle { radius: 15; color: AppColors.primary }
                    contentItem: Text {
                        text: qsTrId("phoneBind.change")
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 13; font.weight: Font.DemiBold
                        color: page.ink
                    }
                    onClicked: {
                        if (page.viewModel.boundDisplay === "") return
                        page.viewModel.isEditing = true
                        page.viewModel.clearFieldError()
                    }
                }
            }

            // Form face.
            Column {
                id: form
                visible: !page.boundFace
                width: parent.width

                AbstractButton {
                    objectName: "phoneBind.areaCodeRow"
                    width: parent.width
                    height: 52
                    leftPadding: 16; rightPadding: 16
                    contentItem: Row {
                        spacing: 12
                        Text {
                            textFormat: Text.PlainText
                            width: 72
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTrId("phoneBind.areaCodeLabel")
                            elide: Text.ElideRight
                            font.pixelSize: 15
                            color: AppColors.labelSecondary
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: "+" + page.viewModel.areaCode.code
                            font.pixelSize: 16; font.weight: Font.Medium
                            color: AppColors.labelPrimary
                        }
                        AccountSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron.down"; size: 11; color: AppColors.labelTertiary
                        }
                    }
                    onClicked: page.showAreaSheet = true
                }
                Rectangle { x: 16; width: parent.width - 16; height: 1; color: Qt.rgba(1, 1, 1, 0.06) }

                Item {
                    width: parent.width
                    height: 52
                    Text {
                        id: phoneLabel
                        textFormat: Text.PlainText
                        x: 16
                        width: 72
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTrId("phoneBind.phoneLabel")
                        elide: Text.ElideRight
                        font.pixelSize: 15
                        color: AppColors.labelSecondary
                    }
                    // Tab and Shift+Tab go between the two fields; the buttons in their rows are
                    // for the mouse and leave the focus where it was.
                    TextField {
                        id: phoneField
                        objectName: "phoneBind.phoneField"
                        KeyNavigation.tab: codeField
                        KeyNavigation.backtab: codeField
                        anchors.left: phoneLabel.right
                        anchors.leftMargin: 12
                        anchors.right: clear.visible ? clear.left : parent.right
                        anchors.rightMargin: clear.visible ? 8 : 16
                        anchors.verticalCenter: parent.verticalCenter
                        background: null
                        leftPadding: 0
                        placeholderText: qsTrId("phoneBind.phonePlaceholder")
                        placeholderTextColor: AppColors.labelTertiary
                        text: page.viewModel.phoneDigits
                        onTextEdited: page.viewModel.phoneDigits = text
                        onAccepted: page.submit()
                        font.pixelSize: 16; font.weight: Font.Medium
                        color: page.viewModel.isPhoneMalformed ? AppColors.error : AppColors.labelPrimary
                    }
                    AbstractButton {
                        id: clear
                        objectName: "phoneBind.clearButton"
                        focusPolicy: Qt.NoFocus
                        visible: page.viewModel.phoneDigits !== ""
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: 18; implicitHeight: 18
                        contentItem: AccountSymbol { name: "xmark.circle.fill"; size: 15; color: AppColors.labelTertiary }
                        onClicked: page.viewModel.phoneDigits = ""
                    }
                }
                Rectangle { x: 16; width: parent.width - 16; height: 1; color: Qt.rgba(1, 1, 1, 0.06) }

                Item {
                    width: parent.width
                    height: 52
                    Text {
                        id: codeLabel
                        textFormat: Text.PlainText
                        x: 16
                        width: 72
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTrId("phoneBind.codeLabel")
                        elide: Text.ElideRight
                        font.pixelSize: 15
                        color: AppColors.labelSecondary
                    }
                    TextField {
                        id: codeField
                        objectName: "phoneBind.codeField"
                        KeyNavigation.tab: phoneField
                        KeyNavigation.backtab: phoneField
                        anchors.left: codeLabel.right
                        anchors.leftMargin: 12
                        anchors.right: sendCode.left
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        background: null
                        leftPadding: 0
                        placeholderText: qsTrId("phoneBind.codePlaceholder")
                        placeholderTextColor: AppColors.labelTertiary
                        text: page.viewModel.code
                        onTextEdited: page.viewModel.code = text
                        onAccepted: page.submit()
                        font.pixelSize: 16; font.weight: Font.Medium
                        color: AppColors.labelPrimary
                    }
                    AbstractButton {
                        id: sendCode
                        objectName: "phoneBind.sendCodeButton"
                        focusPolicy: Qt.NoFocus
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        enabled: page.viewModel.canSendCode
                        contentItem: Text {
                            text: page.viewModel.sendCodeTitle
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 10
                            font.pixelSize: 13; font.weight: Font.DemiBold
                            color: page.viewModel.canSendCode ? AppColors.primary : AppColors.labelTertiary
                        }
                        onClicked: page.viewModel.startSendCode()
                    }
                }

                Text {
                    objectName: "phoneBind.fieldError"
                    textFormat: Text.PlainText
                    visible: page.viewModel.fieldError !== ""
                    x: 16
                    width: parent.width - 32
                    topPadding: 8
                    wrapMode: Text.Wrap
                    text: page.viewModel.fieldError
                    font.pixelSize: 12
                    color: AppColors.error
                }

                Item {
                    width: parent.width
                    height: 52 + 32
                    AbstractButton {
                        objectName: "phoneBind.submitButton"
                        x: 16
                        y: 16
                        width: parent.width - 32
                        height: 52
                        enabled: page.viewModel.canSubmit
                        background: Rectangle {
                            radius: 26
                            color: AppColors.primary
                            opacity: page.viewModel.canSubmit ? 1.0 : 0.4
                        }
                        contentItem: Item {
                            BusyIndicator {
                                anchors.centerIn: parent
                                visible: page.viewModel.isSubmitting
                                running: visible
                                scale: 0.7
                            }
                            Text {
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                visible: !page.viewModel.isSubmitting
                                text: qsTrId("phoneBind.submit")
                                font.pixelSize: 16; font.weight: Font.DemiBold
                                color: page.ink
                            }
                        }
                        onClicked: page.viewModel.startSubmit()
                    }
                }
            }
        }
    }

    // Success toast at the top; the page never clears it itself.
    Rectangle {
        objectName: "phoneBind.toast"
        visible: !!page.viewModel.toast
        anchors.horizontalCenter: parent.horizontalCenter
        y: 60
        width: toastText.implicitWidth + 40
        height: toastText.implicitHeight + 24
        radius: 12
        color: AppColors.surfaceElevated
        border.color: AppColors.success
        Text {
            id: toastText
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: page.viewModel.toast ? page.viewModel.toast.text : ""
            font.pixelSize: 14
            color: AppColors.labelPrimary
        }
    }

    // Area-code picker over a dimmed backdrop.
    Item {
        anchors.fill: parent
        visible: page.showAreaSheet
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.6)
            MouseArea { anchors.fill: parent; onClicked: page.showAreaSheet = false }
        }
        CountryCodeSheet {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Math.min(implicitHeight, 520)
            codes: page.viewModel.availableAreaCodes
            selectedCode: page.viewModel.areaCode.code
            language: page.language
            onPicked: code => { page.viewModel.selectCode(code); page.showAreaSheet = false }
            onCloseRequested: page.showAreaSheet = false
        }
    }
}
