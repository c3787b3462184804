import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Navigation
import Corvane.Scene

// What stands behind the voice: a card per background the episode allows, the drawn scenes'
// controls (signed in) or the note that they need an account, the record row and one note.
Column {
    id: panel
    objectName: "sceneBehind"
    property SceneData scene
    readonly property var texts: scene ? scene.texts : ({})
    readonly property var session: Navigation.router ? Navigation.router.session : null
    readonly property bool signedIn: session ? session.isSignedIn : false
    readonly property string art: scene ? scene.artState : "idle"
    readonly property var icons: ({ cover: "sf:photo", photo: "sf:person.crop.square", waveform: "sf:waveform", scenes: "sf:photo.on.rectangle" })
    spacing: 10
    topPadding: 10

    StyledText { textStyle: "textMicro"; color: Theme.colors.tertiaryLabelToken; text: panel.texts.behindTitle || "" }
    Row {
        id: cards
        width: panel.width
        spacing: 10
        Repeater {
            id: cardList
            model: panel.scene ? panel.scene.behinds : []
            delegate: Rectangle {
                id: card
                required property string modelData
                objectName: "behind_" + modelData
                readonly property bool chosen: panel.scene && panel.scene.behind === modelData
                width: (cards.width - (cardList.count - 1) * 10) / Math.max(cardList.count, 1)
                height: Math.max(cardList.count > 0 ? tallest.implicitHeight : 0, cardColumn.implicitHeight) + 28
                radius: 14
                antialiasing: true
                color: chosen ? Theme.colors.surfaceHigh : Theme.colors.surface
                Accessible.role: Accessible.Button
                Accessible.name: panel.texts[modelData] || ""
                Accessible.selected: chosen
                Accessible.onPressAction: panel.scene.chooseBehind(modelData)
                Column {
                    id: cardColumn
                    x: 14; y: 14
                    width: card.width - 28
                    spacing: 4
                    Row {
                        spacing: 8
                        IconView {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 13; height: 13
                            icon: panel.icons[card.modelData] || ""
                            size: 13
                            color: Theme.colors.labelToken
                            Accessible.ignored: true
                        }
                        StyledText { textStyle: "textHeadline"; color: Theme.colors.labelToken; text: panel.texts[card.modelData] || "" }
                    }
                    StyledText {
                        width: cardColumn.width
                        wrapMode: Text.WordWrap
                        textStyle: "textCallout"
                        color: Theme.colors.tertiaryLabelToken
                        text: panel.texts[card.modelData + "Detail"] || ""
                    }
                }
                TapHandler { onTapped: panel.scene.chooseBehind(card.modelData) }
            }
        }
    }
    // The tallest detail decides the cards' common height.
    StyledText {
        id: tallest
        visible: false
        width: (cards.width - (cardList.count - 1) * 10) / Math.max(cardList.count, 1) - 28
        wrapMode: Text.WordWrap
        textStyle: "textCallout"
        text: panel.texts.photoDetail || ""
    }

    // The drawn scenes' controls, only while drawn scenes stand behind the voice.
    Item {
        id: artControls
        objectName: "artControls"
        visible: panel.scene ? panel.scene.behind === "scenes" : false
        width: panel.width
        height: !visible ? 0 : !panel.signedIn ? needs.height
                : (panel.art === "confirmStills" || panel.art === "confirmMotion") ? confirm.height
                : panel.art.startsWith("generating") ? progress.height : buttons.height
        NeedsAccount {
            id: needs
            objectName: "artNeedsAccount"
            width: Math.min(implicitWidth, panel.width)
        }
        Row {
            id: buttons
            visible: panel.signedIn && (panel.art === "idle" || panel.art === "failed")
            spacing: 8
            ButtonView {
                objectName: "generateStills"
                title: panel.scene && panel.scene.hasArt ? (panel.texts.redrawStills || "") : (panel.texts.generateStills || "")
                icon: "sf:photo.on.rectangle"
                style: "secondary"
                size: "small"
                onClicked: panel.scene.askStills()
            }
            ButtonView {
                objectName: "addMotion"
                title: panel.texts.addMotion || ""
                icon: "sf:film.stack"
                style: "ghost"
                size: "small"
                onClicked: panel.scene.askMotion()
            }
            Tag {
                objectName: "artTag"
                anchors.verticalCenter: parent.verticalCenter
                visible: panel.scene ? panel.scene.hasArt : false
                label: panel.scene ? panel.scene.artTag : ""
                icon: "sf:checkmark"
                tone: "success"
            }
        }
        Rectangle {
            id: confirm
            objectName: "artConfirm"
            visible: panel.signedIn && (panel.art === "confirmStills" || panel.art === "confirmMotion")
            width: panel.width
            height: Math.max(question.implicitHeight, generate.implicitHeight) + 20
            radius: 14
            antialiasing: true
            color: Theme.colors.surfaceRaised
            StyledText {
                id: question
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                width: confirm.width - 28 - 20 - cancel.width - generate.width
                wrapMode: Text.WordWrap
                textStyle: "textBody"
                color: Theme.colors.labelToken
                text: panel.art === "confirmMotion" ? (panel.texts.confirmMotion || "") : (panel.texts.confirmStills || "")
            }
            ButtonView {
                id: cancel
                objectName: "artCancel"
                anchors { right: generate.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                title: panel.texts.cancel || ""
                style: "ghost"
                size: "small"
                onClicked: panel.scene.cancelArt()
            }
            ButtonView {
                id: generate
                objectName: "artGenerate"
                anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                title: panel.texts.generate || ""
                icon: "sf:photo.on.rectangle"
                style: "primary"
                size: "small"
                onClicked: panel.scene.generate(panel.scene.palette)
            }
        }
        Rectangle {
            id: progress
            objectName: "artProgress"
            visible: panel.signedIn && panel.art.startsWith("generating")
            width: panel.width
            height: drawing.implicitHeight + 20
            radius: 14
            antialiasing: true
            color: Theme.colors.surfaceRaised
            Row {
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Spinner { anchors.verticalCenter: parent.verticalCenter; width: 14; height: 14 }
                StyledText {
                    id: drawing
                    textStyle: "textCallout"
                    color: Theme.colors.secondaryLabelToken
                    text: panel.art === "generatingMotion" ? (panel.texts.drawingMotion || "") : (panel.texts.drawingStills || "")
                }
            }
        }
    }

    // Recording the voice, while nothing is recorded or heard back.
    Row {
        objectName: "recordRow"
        visible: panel.scene ? panel.scene.phase === 0 : false
        spacing: 10
        ButtonView {
            objectName: "recordScene"
            readonly property bool again: panel.scene ? panel.scene.isRecorded : false
            title: again ? (panel.texts.recordAgain || "") : (panel.texts.recordIt || "")
            icon: "sf:record.circle"
            style: again ? "secondary" : "record"
            enabled: !again || (panel.scene && panel.scene.making !== 2)
            opacity: enabled ? 1 : 0.4
            onClicked: panel.scene.startRecording()
        }
        StyledText {
            objectName: "recordedLength"
            anchors.verticalCenter: parent.verticalCenter
            visible: panel.scene ? panel.scene.isRecorded : false
            textStyle: "textBody"
            color: Theme.colors.secondaryLabelToken
            text: panel.scene ? panel.scene.recordedText : ""
        }
    }
    ProblemNote {
        objectName: "sceneNote"
        visible: panel.scene ? panel.scene.note !== "" : false
        width: Math.min(implicitWidth, panel.width)
        message: panel.scene ? panel.scene.note : ""
    }
}
