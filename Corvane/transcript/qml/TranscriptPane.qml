import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Transcript

// The transcript of the edit stage: the text view over the model with its scroll bar, 68 points
// of room at the bottom for the selection bar.
Item {
    id: pane
    property TranscriptData transcript
    readonly property alias view: text

    TranscriptTextView {
        id: text
        objectName: "transcriptText"
        anchors.fill: parent
        transcript: pane.transcript
        dark: Theme.dark
        bottomInset: 68
        Accessible.role: Accessible.EditableText
        Accessible.name: qsTranslate("Corvane", "Transcript")
        Accessible.readOnly: true
    }

    ScrollBar {
        id: bar
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 68
        orientation: Qt.Vertical
        policy: text.contentHeight + 68 > text.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        size: text.contentHeight + 68 > 0 ? Math.min(1, text.height / (text.contentHeight + 68)) : 1
        position: text.contentHeight + 68 > 0 ? text.contentY / (text.contentHeight + 68) : 0
        onPositionChanged: if (pressed) text.contentY = position * (text.contentHeight + 68)
    }
}
