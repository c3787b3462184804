import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Shows

// The show onboarding card: who is on the show and what it is called. Continue makes the show
// and goes on to the sound check; Cancel is offered only once a show exists.
Item {
    id: card
    objectName: "showChoice"
    property QtObject router
    // The Producer's model: its line on the brain the Producer starts on.
    property QtObject producer
    readonly property ShowChoiceData model: ShowChoiceData { router: card.router }

    Rectangle {
        anchors.fill: parent
        radius: 22
        color: Qt.rgba(Theme.colors.surface.r, Theme.colors.surface.g, Theme.colors.surface.b, 0.78)
        border.width: 0.5
        border.color: Theme.colors.glassStroke
    }

    Enter {
        anchors.fill: parent
        preset: "fadeUp"
        delay: 0.18

        Column {
            id: column
            anchors { fill: parent; topMargin: 40; bottomMargin: 40; leftMargin: 48; rightMargin: 48 }
            spacing: 12

            Item { width: 1; height: Math.max(0, (column.height - body.height - foot.height - 24) / 2) }

            Column {
                id: body
                width: parent.width
                spacing: 12

                StyledText {
                    objectName: "choiceTitle"
                    textStyle: "textLargeTitle"
                    text: card.model.texts.title
                }
                StyledText {
                    textStyle: "textBody"
                    color: Theme.colors.secondaryLabelToken
                    text: card.model.texts.lead
                }
                Column {
                    spacing: 8
                    Rectangle {
                        width: 340
                        height: nameField.implicitHeight
                        radius: 10
                        color: Theme.colors.surfaceRaised
                        TextField {
                            id: nameField
                            objectName: "showName"
                            anchors.fill: parent
                            topPadding: 9; bottomPadding: 9; leftPadding: 12; rightPadding: 12
                            background: null
                            font: TypeScale.font("textBody")
                            color: Theme.colors.labelToken
                            placeholderText: card.model.texts.namePrompt
                            placeholderTextColor: Theme.colors.tertiaryLabelToken
                            Accessible.name: card.model.texts.nameLabel
                            text: card.model.name
                            onTextEdited: card.model.name = text
                            onAccepted: card.model.next()
                            Component.onCompleted: forceActiveFocus()
                        }
                    }
                    StyledText {
                        objectName: "nameError"
                        visible: text !== ""
                        textStyle: "textCallout"
                        color: Theme.colors.destructive
                        text: card.model.nameError
                    }
                }
                Repeater {
                    model: card.model.rows
                    delegate: Enter {
                        required property var modelData
                        required property int index
                        width: body.width
                        height: showRow.implicitHeight
                        preset: "fadeUp"
                        delay: 0.34 + 0.06 * index
                        ShowRow {
                            id: showRow
                            objectName: "showRow" + modelData.people
                            width: body.width
                            people: modelData.people
                            title: modelData.title
                            detail: modelData.detail
                            icon: modelData.icon
                            tag: modelData.tag
                            selected: card.model.choice === modelData.people
                            onChoose: card.model.choose(modelData.people)
                        }
                    }
                }
            }

            Column {
                id: foot
                width: parent.width
                spacing: 10
                Item { width: 1; height: 14 }
                Row {
                    width: parent.width
                    spacing: 10
                    visible: note.text.length > 0
                    IconView {
                        icon: "sf:cpu"
                        size: 13
                        color: Theme.colors.accentToken
                        Accessible.ignored: true
                    }
                    StyledText {
                        id: note
                        objectName: "producerNote"
                        width: parent.width - 23
                        textStyle: "textCallout"
                        color: Theme.colors.secondaryLabelToken
                        wrapMode: Text.WordWrap
                        text: card.producer ? card.producer.startNote : ""
                    }
                }
                Item {
                    width: parent.width
                    height: continueButton.height
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: "textCaption"
                        color: Theme.colors.tertiaryLabelToken
                        text: card.model.texts.next
                    }
                    Row {
                        anchors.right: parent.right
                        spacing: 10
                        ButtonView {
                            objectName: "choiceCancel"
                            visible: card.model.canCancel
                            title: card.model.texts.cancel
                            style: "ghost"
                            size: "large"
                            onClicked: card.model.cancel()
                        }
                        ButtonView {
                            id: continueButton
                            objectName: "choiceContinue"
                            title: card.model.texts["continue"]
                            icon: "sf:arrow.right"
                            style: "primary"
                            size: "large"
                            onClicked: card.model.next()
                        }
                    }
                }
            }
        }
    }
}
