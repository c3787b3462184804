import QtQuick
import Corvane.Design

// A tile of the settings page's row of cards: a small label, one value, its detail and
// optional content under them.
Rectangle {
    id: card
    property string label
    property string value
    property string detail
    default property alias footer: footerHolder.data

    implicitHeight: column.implicitHeight + 36
    radius: 20
    color: Theme.colors.surfaceRaised
    antialiasing: true

    Column {
        id: column
        x: 18
        y: 18
        width: parent.width - 36
        spacing: 8
        StyledText {
            objectName: "cardLabel"
            width: parent.width
            textStyle: "textMicro"
            color: Theme.colors.tertiaryLabelToken
            text: card.label
        }
        StyledText {
            objectName: "cardValue"
            width: parent.width
            // A narrow card takes a long value (a microphone's name) on more lines, never cut.
            wrapMode: Text.Wrap
            textStyle: "textTitle"
            color: Theme.colors.labelToken
            text: card.value
        }
        StyledText {
            objectName: "cardDetail"
            width: parent.width
            wrapMode: Text.Wrap
            textStyle: "textCallout"
            color: Theme.colors.secondaryLabelToken
            text: card.detail
        }
        Item {
            id: footerHolder
            width: parent.width
            height: childrenRect.height
            visible: children.length > 0
        }
    }
}
