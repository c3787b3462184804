import QtQuick
import Corvane.Design

// The field in which a plan part's script is written: plain text that grows with its lines (it
// never scrolls of its own), at least 240 points high, with a note on what becomes of the lines
// while it is empty. The text and the focused field belong to the plan page: `edited` hands back
// the text, `focusTo` the field ("script" when this editor takes the keyboard, null when it lets
// go), and a page's `field` of "script" focuses it. A click anywhere in it focuses it.
Item {
    id: editor
    objectName: "scriptEditor"
    property string text
    property var field: null
    signal edited(string text)
    signal focusTo(var field)

    implicitHeight: Math.max(240, input.implicitHeight)
    Accessible.role: Accessible.EditableText
    Accessible.name: qsTranslate("Corvane", "Script")

    onFieldChanged: if (field === "script" && !input.activeFocus) input.forceActiveFocus()

    // Behind the text: a click below the last line focuses the editor too.
    MouseArea {
        objectName: "scriptEditorArea"
        anchors.fill: parent
        onClicked: {
            input.forceActiveFocus()
            input.cursorPosition = input.length
        }
    }

    TextEdit {
        id: input
        objectName: "scriptEditorText"
        width: editor.width
        text: editor.text
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        font: TypeScale.font("textTranscript")
        color: Theme.colors.labelToken
        selectionColor: Theme.colors.accentSoft
        selectedTextColor: Theme.colors.labelToken
        onTextChanged: if (text !== editor.text) editor.edited(text)
        onActiveFocusChanged: {
            if (activeFocus && editor.field !== "script") editor.focusTo("script")
            else if (!activeFocus && editor.field === "script") editor.focusTo(null)
        }
    }

    StyledText {
        objectName: "scriptEditorPlaceholder"
        width: editor.width
        visible: input.length === 0
        wrapMode: Text.Wrap
        textStyle: "textTranscript"
        color: Theme.colors.tertiaryLabelToken
        Accessible.ignored: true
        text: qsTranslate("Corvane", "Write it the way you'd say it. Each line shows on its own on the record screen.")
    }
}
