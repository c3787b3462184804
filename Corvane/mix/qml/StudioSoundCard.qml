import QtQuick
import QtQuick.Controls.Basic
import Corvane.Design
import Corvane.Mix
import Corvane.Navigation

// The Studio sound card: on or off, the listen row, and while on the strength for all voices or
// the picked one, the hosted rebuild with its lines and the word check, and the voice chips;
// a foot line of what is in effect. Every text and state is the model's (`mix.card`). Without an
// account the rebuild's place says that it needs one.
MixCard {
    id: card
    objectName: "studioSoundCard"
    property MixData mix
    readonly property var look: mix ? mix.card : ({})
    readonly property var texts: mix ? mix.texts : ({})
    readonly property QtObject session: Navigation.router ? Navigation.router.session : null
    readonly property bool signedIn: session ? session.isSignedIn : true
    radius: 20
    padding: 20
    implicitHeight: stack.implicitHeight + 40

    Column {
        id: stack
        width: parent.width
        spacing: 16

        // The badge, the title and what it does, and the switch.
        Item {
            width: parent.width
            height: Math.max(40, words.implicitHeight)
            Rectangle {
                id: badge
                width: 40; height: 40
                radius: 14
                color: Theme.colors.accentSoft
                IconView { anchors.centerIn: parent; icon: "sf:waveform"; size: 17; color: Theme.colors.accentToken; Accessible.ignored: true }
            }
            Column {
                id: words
                anchors { left: badge.right; leftMargin: 12; right: power.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                spacing: 2
                StyledText { textStyle: "textTitle"; text: card.texts.studioSound || "" }
                StyledText {
                    width: parent.width
                    textStyle: "textCallout"
                    color: Theme.colors.secondaryLabelToken
                    wrapMode: Text.Wrap
                    text: card.texts.studioSoundNote || ""
                }
            }
            MixSwitch {
                id: power
                objectName: "studioSoundSwitch"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                on: card.look.on || false
                fill: card.look.on ? "accentToken" : "surfaceHigh"
                name: card.texts.studioSound || ""
                onToggled: card.mix.toggleStudioSound()
            }
        }

        ListenRow { width: parent.width; mix: card.mix }

        // The strength, for all voices or the picked one.
        Item {
            objectName: "strengthRow"
            visible: card.look.on || false
            width: parent.width
            height: 24
            StyledText {
                id: strengthLabel
                anchors.verticalCenter: parent.verticalCenter
                textStyle: "textCallout"
                color: Theme.colors.secondaryLabelToken
                text: card.look.strengthLabel || ""
            }
            Slider {
                id: slider
                objectName: "strengthSlider"
                anchors { left: strengthLabel.right; leftMargin: 12; right: number.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                from: 0; to: 100
                value: card.look.strength !== undefined ? card.look.strength : 0
                palette.dark: Theme.colors.accentToken
                Accessible.name: card.look.strengthLabel || ""
                onMoved: card.mix.holdStrength(Math.round(value))
                onPressedChanged: if (!pressed) card.mix.releaseStrength()
            }
            StyledText {
                id: number
                objectName: "strengthNumber"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: 40
                textStyle: "textMono"
                text: card.look.strengthText || ""
            }
        }
        StyledText {
            visible: card.look.on || false
            width: parent.width
            wrapMode: Text.Wrap
            textStyle: "textCaption"
            color: Theme.colors.tertiaryLabelToken
            text: card.texts.strengthNote || ""
        }

        // The rebuild: its main line, then the line of its phase.
        Column {
            visible: card.look.on || false
            width: parent.width
            spacing: 8
            NeedsAccount { objectName: "rebuildNeedsAccount"; width: parent.width; what: card.texts.rebuildNeedsAccount || "" }
            Rectangle {
                objectName: "rebuildRow"
                visible: card.signedIn
                width: parent.width
                height: Math.max(rebuildWords.implicitHeight, action.height) + 20
                radius: 10
                color: Theme.colors.fillSubtle
                border.width: 0.5
                border.color: Theme.colors.glassStroke
                Column {
                    id: rebuildWords
                    anchors { left: parent.left; leftMargin: 12; right: action.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                    spacing: 2
                    StyledText { textStyle: "textHeadline"; text: card.texts.rebuild || "" }
                    StyledText {
                        width: parent.width
                        wrapMode: Text.Wrap
                        textStyle: "textCaption"
                        color: Theme.colors.tertiaryLabelToken
                        text: card.texts.rebuildNote || ""
                    }
                }
                ButtonView {
                    id: action
                    objectName: card.look.rebuilt ? "rebuiltUndo" : "rebuildButton"
                    anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                    icon: "sf:cloud"
                    title: card.look.rebuilt ? (card.texts.rebuiltUndo || "") : (card.texts.rebuildVoice || "")
                    style: card.look.rebuilt ? "ghost" : "secondary"
                    size: "small"
                    enabled: card.look.rebuilt || card.look.rebuildEnabled || false
                    opacity: card.look.rebuilt ? 1 : (card.look.rebuildOpacity || 0.4)
                    onClicked: card.look.rebuilt ? card.mix.undoRebuild() : card.mix.askRebuild()
                }
            }
            // The confirmation, or the progress with its way out.
            Rectangle {
                objectName: card.look.phase === "confirm" ? "rebuildConfirm" : "rebuildProgress"
                visible: card.signedIn && (card.look.phase === "confirm" || card.look.phase === "uploading" || card.look.phase === "working")
                width: parent.width
                height: 20 + Math.max(lineText.implicitHeight, go.height)
                radius: 10
                color: Theme.colors.surfaceRaised
                border.width: 0.5
                border.color: Theme.colors.glassStroke
                Spinner {
                    id: turning
                    visible: card.look.phase !== "confirm"
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                }
                StyledText {
                    id: lineText
                    objectName: "rebuildLine"
                    anchors { left: turning.visible ? turning.right : parent.left; leftMargin: turning.visible ? 10 : 12
                              right: buttons.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                    wrapMode: Text.Wrap
                    textStyle: card.look.phase === "confirm" ? "textBody" : "textCallout"
                    color: card.look.phase === "confirm" ? Theme.colors.labelToken : Theme.colors.secondaryLabelToken
                    text: card.look.line || ""
                }
                Row {
                    id: buttons
                    anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                    spacing: 8
                    ButtonView {
                        objectName: "rebuildCancel"
                        title: card.texts.cancel || ""
                        style: "ghost"
                        size: "small"
                        onClicked: card.mix.cancelRebuild()
                    }
                    ButtonView {
                        id: go
                        objectName: "rebuildStart"
                        visible: card.look.phase === "confirm"
                        icon: "sf:cloud"
                        title: card.texts.rebuild || ""
                        style: "primary"
                        size: "small"
                        onClicked: card.mix.startRebuild()
                    }
                }
            }
            ProblemNote {
                objectName: "rebuildFailed"
                visible: card.signedIn && card.look.phase === "failed"
                width: parent.width
                message: card.look.phase === "failed" ? (card.look.line || "") : ""
            }
        }

        // The word check of a rebuilt voice.
        Rectangle {
            objectName: "wordCheck"
            visible: (card.look.on || false) && (card.look.rebuilt || false)
            width: parent.width
            height: Math.max(checkWords.implicitHeight, listen.visible ? listen.height : 0) + 24
            radius: 10
            color: Theme.colors[card.look.wordCheckFill || "fillSubtle"]
            border.width: 0.5
            border.color: Theme.colors.glassStroke
            IconView {
                id: checkIcon
                x: 12; y: 14
                icon: card.look.wordCheckIcon || ""
                size: 13
                color: Theme.colors[card.look.wordCheckIconColor || "success"]
                Accessible.ignored: true
            }
            Column {
                id: checkWords
                anchors { left: checkIcon.right; leftMargin: 10; right: listen.visible ? listen.left : parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                spacing: 1
                StyledText { objectName: "wordCheckTitle"; textStyle: "textHeadline"; text: card.look.wordCheckTitle || "" }
                StyledText {
                    objectName: "wordCheckDetail"
                    width: parent.width
                    wrapMode: Text.Wrap
                    textStyle: "textCaption"
                    color: Theme.colors.secondaryLabelToken
                    text: card.look.wordCheckDetail || ""
                }
            }
            ButtonView {
                id: listen
                objectName: "listenGuarded"
                visible: card.look.wordCheckWarning || false
                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                icon: "sf:play.fill"
                title: card.texts.listenGuarded || ""
                style: "ghost"
                size: "small"
                onClicked: card.mix.listenToGuarded()
            }
        }

        // One chip per voice when there are two or more: a tap picks it, or picks none again.
        Column {
            visible: (card.look.on || false) && (card.look.chips || []).length >= 2
            width: parent.width
            spacing: 6
            StyledText {
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: "textCaption"
                color: Theme.colors.tertiaryLabelToken
                text: card.texts.voicesNote || ""
            }
            WrapStack {
                width: parent.width
                spacing: 6
                lineSpacing: 6
                Repeater {
                    model: card.look.chips || []
                    Tag {
                        objectName: "voiceChip"
                        required property var modelData
                        label: modelData.label
                        icon: "sf:person"
                        tone: modelData.tone
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.label
                        Accessible.selected: modelData.picked
                        Accessible.onPressAction: card.mix.pickVoice(modelData.track)
                        TapHandler { onTapped: card.mix.pickVoice(modelData.track) }
                    }
                }
            }
        }

        // What is in effect.
        Item {
            width: parent.width
            height: footRow.implicitHeight
            Row {
                id: footRow
                spacing: 6
                Tag { objectName: "footTag"; label: card.look.footText || ""; icon: card.look.footIcon || ""; tone: "neutral" }
                Tag { label: card.texts.keepsLaughs || ""; icon: "sf:face.smiling"; tone: "success" }
            }
            StyledText {
                objectName: "makingText"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                visible: (card.look.making || "") !== ""
                textStyle: "textCaption"
                color: Theme.colors.tertiaryLabelToken
                text: card.look.making || ""
            }
        }
    }
}
