import QtQuick
import Corvane.Design

// How long every script of the plan takes to read aloud.
Rectangle {
    id: card
    objectName: "readAloudCard"
    property string label
    property string total
    implicitHeight: words.implicitHeight + 24
    radius: 14
    color: Theme.colors.surfaceRaised
    border.width: 0.5
    border.color: Theme.colors.separatorToken
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ", " + total

    Column {
        id: words
        x: 12
        y: 12
        width: card.width - 24
        spacing: 6
        StyledText {
            textStyle: "textCaption"
            color: Theme.colors.tertiaryLabelToken
            text: card.label
            Accessible.ignored: true
        }
        StyledText {
            textStyle: "textHeadline"
            color: Theme.colors.labelToken
            text: card.total
            Accessible.ignored: true
        }
    }
}
