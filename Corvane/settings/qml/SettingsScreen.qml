import QtQuick
import QtQuick.Controls.Basic
import Corvane.Design
import Corvane.Navigation
import Corvane.Account

// The settings page: what powers the Producer, the social accounts, the row of cards (account,
// language, recording) and transcription on this computer. Everything it shows and does goes through its model.
Item {
    id: screen
    objectName: "settingsScreen"
    required property QtObject settings
    readonly property var texts: settings.texts

    Component.onCompleted: {
        settings.pressAppear()
        showSignIn()
    }
    // Asked for by a "Sign in" where a hosted job needs an account: the account card's form in
    // view, its address field ready for typing.
    function showSignIn() {
        const router = settings.router
        if (!router || !router.wantsSignIn) return
        router.wantsSignIn = false
        Qt.callLater(() => {
            const flick = scroll.contentItem
            flick.contentY = Math.max(0, Math.min(cards.y + column.y - 28, flick.contentHeight - flick.height))
            if (signInForm.visible) signInForm.focusAddress()
        })
    }
    Connections {
        target: screen.settings.router
        function onWantsSignInChanged() { screen.showSignIn() }
    }
    // The account card's sign-in, over the same session the welcome screen uses.
    WelcomeData {
        id: signInModel
        session: screen.settings.session
    }
    // Coming back from the browser shows an account connected there.
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive) screen.settings.pressSync()
        }
    }

    component SmallButton: ButtonView {
        style: "ghost"
        size: "small"
        opacity: enabled ? 1 : 0.5
    }
    component ModelField: TextField {
        padding: 0
        topPadding: 8
        bottomPadding: 8
        leftPadding: 10
        rightPadding: 10
        font: TypeScale.font("textBody")
        color: Theme.colors.labelToken
        placeholderTextColor: Theme.colors.tertiaryLabelToken
        selectByMouse: true
        background: Rectangle {
            radius: 10
            color: Theme.colors.surfaceRaised
            border.width: 0.5
            border.color: Theme.colors.separatorToken
        }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        Column {
            id: column
            x: 32
            y: 28
            width: scroll.availableWidth - 64
            spacing: 24
            bottomPadding: 28

            // What powers the Producer.
            Column {
                objectName: "producerSection"
                width: parent.width
                spacing: 10
                Item {
                    width: parent.width
                    height: Math.max(producerHeader.implicitHeight, lookAgain.implicitHeight)
                    Column {
                        id: producerHeader
                        width: parent.width - lookAgain.width - 10
                        spacing: 3
                        StyledText {
                            width: parent.width
                            textStyle: "textTitle"
                            text: screen.texts.producerTitle
                        }
                        StyledText {
                            width: parent.width
                            wrapMode: Text.Wrap
                            textStyle: "textBody"
                            color: Theme.colors.secondaryLabelToken
                            text: screen.settings.producerExplanation
                        }
                    }
                    SmallButton {
                        id: lookAgain
                        objectName: "lookAgain"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        title: screen.texts.lookAgain
                        icon: "sf:arrow.clockwise"
                        enabled: !screen.settings.looking
                        onClicked: if (enabled) screen.settings.pressLookAgain()
                    }
                }
                Row {
                    visible: screen.settings.looking
                    spacing: 8
                    BusyIndicator {
                        width: 16; height: 16
                        running: parent.visible
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: "textBody"
                        color: Theme.colors.secondaryLabelToken
                        text: screen.texts.looking
                    }
                }
                Repeater {
                    model: screen.settings.brainRows
                    delegate: Enter {
                        required property var modelData
                        required property int index
                        objectName: "brainRow"
                        preset: "fadeUp"
                        delay: 0.04 * index
                        width: column.width
                        height: brainColumn.implicitHeight
                        Column {
                            id: brainColumn
                            width: parent.width
                            spacing: 8
                            AgentRow {
                                width: parent.width
                                brain: modelData
                                onChoose: screen.settings.chooseBrain(index)
                            }
                            // The hosted brain runs for someone signed in: the note says so, with its sign-in.
                            NeedsAccount {
                                objectName: "hostedNeedsAccount"
                                visible: modelData.needsAccount === true && session !== null && !session.isSignedIn
                                width: Math.min(implicitWidth, parent.width)
                                router: screen.settings.router
                                what: screen.texts.hostedNeedsAccount
                            }
                        }
                    }
                }
                // The local model behind the built-in brain: its address and model name.
                Rectangle {
                    objectName: "localModelCard"
                    width: parent.width
                    height: localModel.implicitHeight + 24
                    radius: 14
                    color: Theme.colors.fillSubtle
                    border.width: 0.5
                    border.color: Theme.colors.glassStroke
                    Column {
                        id: localModel
                        x: 14
                        y: 12
                        width: parent.width - 28
                        spacing: 8
                        StyledText {
                            width: parent.width
                            textStyle: "textHeadline"
                            text: screen.texts.localModelLabel
                        }
                        StyledText {
                            width: parent.width
                            wrapMode: Text.Wrap
                            textStyle: "textCallout"
                            color: Theme.colors.tertiaryLabelToken
                            text: screen.texts.localModelDetail
                        }
                        Row {
                            width: parent.width
                            spacing: 8
                            ModelField {
                                id: localAddress
                                objectName: "localModelAddress"
                                width: (parent.width - useLocal.width - 16) * 0.62
                                placeholderText: screen.texts.localModelAddress
                                text: screen.settings.localModelUrl
                                Accessible.name: screen.texts.localModelLabel
                                onAccepted: useLocal.use()
                            }
                            ModelField {
                                id: localName
                                objectName: "localModelName"
                                width: (parent.width - useLocal.width - 16) * 0.38
                                placeholderText: screen.texts.localModelName
                                text: screen.settings.localModelName
                                Accessible.name: screen.texts.localModelName
                                onAccepted: useLocal.use()
                            }
                            SmallButton {
                                id: useLocal
                                objectName: "useLocalModel"
                                anchors.verticalCenter: parent.verticalCenter
                                title: screen.texts.localModelUse
                                function use() { screen.settings.setLocalModel(localAddress.text, localName.text) }
                                onClicked: use()
                            }
                        }
                        StyledText {
                            objectName: "localModelProblem"
                            width: parent.width
                            visible: text.length > 0
                            wrapMode: Text.Wrap
                            textStyle: "textCallout"
                            color: Theme.colors.destructive
                            text: screen.settings.localModelProblem
                        }
                    }
                }
            }

            // Social accounts.
            Column {
                objectName: "socialSection"
                width: parent.width
                spacing: 8
                Item {
                    width: parent.width
                    height: Math.max(socialHeader.implicitHeight, sync.implicitHeight)
                    Column {
                        id: socialHeader
                        width: parent.width - sync.width - 10
                        spacing: 3
                        StyledText {
                            width: parent.width
                            textStyle: "textTitle"
                            text: screen.texts.socialTitle
                        }
                        StyledText {
                            width: parent.width
                            wrapMode: Text.Wrap
                            textStyle: "textBody"
                            color: Theme.colors.secondaryLabelToken
                            text: screen.texts.socialExplanation
                        }
                    }
                    SmallButton {
                        id: sync
                        objectName: "syncAccounts"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        title: screen.texts.syncAccounts
                        icon: "sf:arrow.clockwise"
                        visible: screen.settings.signedIn
                        enabled: !screen.settings.syncingSocial
                        onClicked: if (enabled) screen.settings.pressSync()
                    }
                }
                // Posting goes through the hosted service.
                NeedsAccount {
                    objectName: "socialNeedsAccount"
                    width: Math.min(implicitWidth, parent.width)
                    router: screen.settings.router
                }
                ProblemNote {
                    visible: screen.settings.socialProblem !== ""
                    message: screen.settings.socialProblem
                    width: Math.min(implicitWidth, parent.width)
                    opacity: visible ? 1 : 0
                    Behavior on opacity { SpringMotion { response: 0.5; dampingFraction: 1 } }
                }
                Repeater {
                    model: screen.settings.signedIn ? screen.settings.socialRows : []
                    delegate: Item {
                        required property var modelData
                        required property int index
                        objectName: "socialRow"
                        width: column.width
                        height: destination.implicitHeight
                        DestinationRow {
                            id: destination
                            width: parent.width - (disconnect.visible ? disconnect.width + 8 : 0)
                            name: modelData.name
                            icon: modelData.icon
                            detail: modelData.detail
                            status: modelData.status
                            ready: modelData.ready
                            onOpen: screen.settings.pressOpenSocial(index)
                        }
                        SmallButton {
                            id: disconnect
                            objectName: "disconnect"
                            visible: modelData.disconnectable
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            title: screen.texts.disconnect
                            onClicked: screen.settings.pressDisconnect(index)
                        }
                    }
                }
            }

            // The row of cards.
            Row {
                id: cards
                objectName: "cards"
                width: parent.width
                spacing: 14
                readonly property real cardWidth: (width - 2 * spacing) / 3
                readonly property real tallest: Math.max(account.implicitHeight, language.implicitHeight,
                                                         recording.implicitHeight)
                SettingsCard {
                    id: account
                    objectName: "accountCard"
                    width: parent.cardWidth
                    height: parent.tallest
                    label: screen.texts.accountLabel
                    value: screen.settings.accountValue
                    detail: screen.settings.accountLine
                    Column {
                        width: parent.width
                        spacing: 8
                        SignedInRow {
                            visible: screen.settings.signedIn
                            width: parent.width
                            email: screen.settings.email
                            signingOut: screen.settings.signingOut
                            texts: screen.texts
                            onSignOut: screen.settings.pressSignOut()
                        }
                        // In local use: signing in here keeps every episode, show and setting.
                        EmailForm {
                            id: signInForm
                            objectName: "accountSignIn"
                            visible: !screen.settings.signedIn && screen.settings.hostedService
                            width: parent.width
                            welcome: signInModel
                        }
                        StatusLine {
                            objectName: "accountFailedLine"
                            visible: signInForm.visible && signInModel.state === "failed"
                            width: parent.width
                            icon: "sf:exclamationmark.circle"
                            tint: Theme.colors.destructive
                            color: Theme.colors.destructiveSoft
                            message: visible ? signInModel.stateText : ""
                        }
                        StatusLine {
                            objectName: "accountNoticeLine"
                            visible: signInForm.visible && signInModel.state === "notice"
                            width: parent.width
                            icon: "sf:envelope"
                            tint: Theme.colors.accentToken
                            color: Theme.colors.accentSoft
                            message: visible ? signInModel.stateText : ""
                        }
                    }
                }
                SettingsCard {
                    id: language
                    objectName: "languageCard"
                    width: parent.cardWidth
                    height: parent.tallest
                    label: screen.texts.languageLabel
                    value: screen.settings.language
                    detail: screen.texts.languageDetail
                }
                SettingsCard {
                    id: recording
                    objectName: "recordingCard"
                    width: parent.cardWidth
                    height: parent.tallest
                    label: screen.texts.recordingLabel
                    value: screen.settings.microphone
                    detail: screen.texts.recordingDetail
                    ButtonView {
                        objectName: "openSoundCheck"
                        title: screen.texts.openSoundCheck
                        style: "secondary"
                        size: "small"
                        onClicked: screen.settings.openSoundCheck()
                    }
                }
            }

            // Transcription on this computer.
            SpeechModelsSection {
                width: parent.width
                models: screen.settings.speechModels
            }
        }
    }
}
