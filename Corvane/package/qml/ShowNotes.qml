import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Package

// The show notes editor: what is typed is pending in the model until the field loses the focus,
// is submitted (Ctrl+Return) or leaves the screen; then it is kept as one step.
Column {
    id: editor
    property PackageData stage
    readonly property var texts: stage ? stage.texts : ({})
    spacing: 8

    StyledText { textStyle: "textMicro"; color: Theme.colors.tertiaryLabelToken; text: editor.texts.showNotes || "" }
    Rectangle {
        width: editor.width
        height: Math.max(96, field.implicitHeight + 28)
        radius: 14
        color: Theme.colors.surfaceRaised
        border.color: Theme.colors.separatorToken
        border.width: 0.5
        antialiasing: true
        TextArea {
            id: field
            objectName: "showNotes"
            anchors { fill: parent; margins: 14 }
            padding: 0
            background: null
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            placeholderText: editor.texts.showNotes || ""
            font: TypeScale.font("textBody")
            color: Theme.colors.labelToken
            placeholderTextColor: Theme.colors.tertiaryLabelToken
            Accessible.name: editor.texts.showNotes || ""
            text: editor.stage ? editor.stage.notes : ""
            onTextChanged: if (activeFocus && editor.stage && text !== editor.stage.notes) editor.stage.notes = text
            onActiveFocusChanged: if (!activeFocus && editor.stage) editor.stage.keepNotes()
            Keys.onPressed: (event) => {
                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && (event.modifiers & Qt.ControlModifier)) {
                    editor.stage.keepNotes()
                    event.accepted = true
                }
            }
        }
    }
    Tag {
        visible: editor.stage ? editor.stage.transcribed : false
        label: editor.texts.transcriptAttached || ""
        icon: "sf:text.quote"
        tone: "neutral"
    }
    Component.onDestruction: if (editor.stage) editor.stage.keepNotes()
}
