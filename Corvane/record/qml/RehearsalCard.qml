import QtQuick
import Corvane.Design

// The card a Producer conversation shows for a finished rehearsal of a plan part: which part
// ("Rehearsal · Intro") and how it went (length, pace, crutch word). Both texts come from the
// rehearsal's record (`RehearsalCardLook`).
Rectangle {
    id: card
    objectName: "rehearsalCard"
    property string title
    property string detail

    implicitHeight: column.implicitHeight + 24
    radius: 14
    color: Theme.colors.surfaceRaised
    border.width: 0.5
    border.color: Theme.colors.separatorToken
    Accessible.role: Accessible.StaticText
    Accessible.name: card.title + ", " + card.detail

    Column {
        id: column
        x: 12
        y: 12
        width: card.width - 24
        spacing: 8
        Row {
            spacing: 6
            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: "sf:checkmark.circle"
                size: 11
                color: Theme.colors.accentToken
                Accessible.ignored: true
            }
            StyledText {
                objectName: "rehearsalTitle"
                textStyle: "textHeadline"
                color: Theme.colors.labelToken
                text: card.title
                Accessible.ignored: true
            }
        }
        StyledText {
            objectName: "rehearsalDetail"
            width: parent.width
            wrapMode: Text.Wrap
            textStyle: "textCallout"
            color: Theme.colors.secondaryLabelToken
            text: card.detail
            Accessible.ignored: true
        }
    }
}
