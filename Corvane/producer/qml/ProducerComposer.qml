import QtQuick
import Corvane.Design
import Corvane.Producer

// The foot of the panel: the field that edits the draft, the round button that sends or, while a
// turn runs for the thread on show, stops it, and the reminder that every change can be undone.
Column {
    id: composer
    objectName: "producerComposer"
    property QtObject producer
    readonly property ComposerState state: ComposerState {
        producer: composer.producer
        field: field
        focused: field.activeFocus
        onFocusWanted: if (field.visible) field.forceActiveFocus()
    }
    // Four lines of the body style, then the field scrolls.
    readonly property real lineHeight: TypeScale.lineHeight("textBody") > 0 ? TypeScale.lineHeight("textBody") : 17

    leftPadding: 12
    rightPadding: 12
    bottomPadding: 12
    spacing: 8

    Rectangle {
        id: capsule
        width: composer.width - 24
        height: Math.max(send.height, flick.height + 8) + 12
        radius: 20
        color: Theme.colors.fillSubtle
        border.width: 0.5
        border.color: Theme.colors.glassStroke

        Flickable {
            id: flick
            x: 12
            y: capsule.height - 6 - 4 - height
            width: capsule.width - 12 - 8 - send.width - 6
            // The field grows with its text, or with the prompt while it is empty.
            readonly property real wanted: Math.max(field.implicitHeight, prompt.visible ? prompt.implicitHeight : 0)
            height: Math.min(Math.max(wanted, composer.lineHeight), composer.lineHeight * 4 + 2)
            contentWidth: width
            contentHeight: wanted
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            TextEdit {
                id: field
                objectName: "producerField"
                width: flick.width
                // As tall as what it shows, the wrapped prompt included.
                height: flick.wanted
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font: TypeScale.font("textBody")
                color: Theme.colors.labelToken
                selectionColor: Theme.colors.accentSoft
                selectByMouse: true
                text: composer.producer ? composer.producer.draft : ""
                onTextChanged: if (composer.producer && composer.producer.draft !== text) composer.producer.draft = text
                onCursorRectangleChanged: {
                    if (cursorRectangle.y < flick.contentY) flick.contentY = cursorRectangle.y
                    else if (cursorRectangle.y + cursorRectangle.height > flick.contentY + flick.height)
                        flick.contentY = cursorRectangle.y + cursorRectangle.height - flick.height
                }
                Keys.onReturnPressed: (event) => {
                    if (event.modifiers & Qt.ShiftModifier) { event.accepted = false; return }
                    composer.state.submit()
                }
                Keys.onEnterPressed: composer.state.submit()
                Accessible.role: Accessible.EditableText
                Accessible.name: "Message the Producer"
                Accessible.onPressAction: field.forceActiveFocus()

                // The prompt wraps as the text does, whole in a narrow panel.
                StyledText {
                    id: prompt
                    visible: field.text === ""
                    width: field.width
                    wrapMode: Text.Wrap
                    color: Theme.colors.tertiaryLabelToken
                    text: "Ask the Producer to research, write or edit\u2026"
                }
            }
        }
        Rectangle {
            id: send
            objectName: "producerSend"
            anchors { right: parent.right; rightMargin: 6; bottom: parent.bottom; bottomMargin: 6 }
            width: 26
            height: 26
            radius: 13
            color: Theme.colors.cream
            IconView {
                anchors.centerIn: parent
                icon: composer.state.buttonIcon
                size: composer.state.working ? 9 : 11
                weight: Font.Bold
                color: Theme.colors.onCream
            }
            Accessible.role: Accessible.Button
            Accessible.name: composer.state.buttonLabel
            Accessible.onPressAction: composer.state.press()
            MouseArea {
                anchors.fill: parent
                onClicked: composer.state.press()
            }
        }
    }
    StyledText {
        width: capsule.width
        horizontalAlignment: Text.AlignHCenter
        textStyle: "textCaption"
        color: Theme.colors.tertiaryLabelToken
        text: "Every change is one undo step: Ctrl+Z takes it back."
    }
}
