import QtQuick
import Corvane.Design

// The suggestion chips over the composer: picking one hands its text to `picked`.
Flow {
    id: chips
    objectName: "producerSuggestions"
    property var suggestions: []
    signal picked(string text)

    leftPadding: 12
    rightPadding: 12
    bottomPadding: suggestions.length > 0 ? 8 : 0
    spacing: 6

    Repeater {
        model: chips.suggestions
        delegate: Chip {
            required property string modelData
            label: modelData
            accessibility: modelData
            onClicked: chips.picked(modelData)
        }
    }
}
