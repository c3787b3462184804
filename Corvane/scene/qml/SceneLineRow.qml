import QtQuick
import QtQuick.Controls
import Corvane.Design

// One script line: its beat and start time, and its words in a plain field. The field's text is
// sent only when it loses the focus; a change from elsewhere comes in unless the field is being
// edited.
Rectangle {
    id: row
    objectName: "sceneLine"
    property var line: ({})
    signal commit(string text)

    implicitHeight: Math.max(label.height, field.implicitHeight) + 28
    radius: 14
    antialiasing: true
    color: line.lit ? Theme.colors.recordSoft : Theme.colors.surfaceRaised
    opacity: line.dimmed ? 0.45 : 1
    Behavior on opacity { NumberAnimation { duration: 200 } }

    Column {
        id: label
        x: 14
        y: 14
        width: 72
        spacing: 2
        StyledText { width: 72; textStyle: "textMicro"; color: Theme.colors.accent; text: row.line.beat || ""; elide: Text.ElideRight }
        StyledText { textStyle: "textMono"; color: Theme.colors.tertiaryLabelToken; text: row.line.start || "" }
    }
    TextArea {
        id: field
        objectName: "sceneLineText"
        x: 14 + 72 + 14
        y: 14
        width: row.width - x - 14
        padding: 0
        background: null
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        selectByMouse: true
        font: TypeScale.font("textBodyLarge")
        color: Theme.colors.labelToken
        enabled: !row.line.locked
        Accessible.name: row.line.beat || ""
        readonly property string stored: row.line.text || ""
        Component.onCompleted: text = stored
        onStoredChanged: if (!activeFocus) text = stored
        onActiveFocusChanged: if (!activeFocus) row.commit(text)
        Keys.onReturnPressed: (event) => { field.focus = false; row.forceActiveFocus(); event.accepted = true }
    }
}
