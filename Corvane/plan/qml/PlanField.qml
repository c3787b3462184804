import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Plan

// One plain text field of the part page (no border or ground of its own, its `prompt` while
// empty, on as many lines as the field's width asks: the control's own placeholder would cut it
// on one line) that grows downward with its text. It shares the page's focus: it takes the keyboard
// when the focus names it, and tells the focus when it takes or gives up the keyboard. Return
// asks the page through `returned` (a line break is never typed).
TextArea {
    id: field
    required property PlanFocus focusModel
    required property string name
    property string shown
    property string textStyle: "textBody"
    property string prompt
    signal edited(string text)
    signal returned()

    padding: 0
    background: null
    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.PlainText
    selectByMouse: true
    font: TypeScale.font(textStyle)
    implicitHeight: Math.max(contentHeight, promptText.visible ? promptText.implicitHeight : 0) + topPadding + bottomPadding
    text: shown
    onTextChanged: if (text !== shown) field.edited(text)

    readonly property bool wanted: focusModel.field === name
    onWantedChanged: if (wanted && !activeFocus) forceActiveFocus()
    Component.onCompleted: if (wanted) forceActiveFocus()
    onActiveFocusChanged: {
        if (activeFocus) focusModel.field = name
        else focusModel.release(name)
    }
    Keys.onReturnPressed: (event) => { field.returned(); event.accepted = true }
    Keys.onEnterPressed: (event) => { field.returned(); event.accepted = true }

    StyledText {
        id: promptText
        x: field.leftPadding
        y: field.topPadding
        width: field.width - field.leftPadding - field.rightPadding
        visible: field.length === 0 && field.preeditText === ""
        textStyle: field.textStyle
        color: Theme.colors.tertiaryLabelToken
        wrapMode: Text.Wrap
        text: field.prompt
    }
}
