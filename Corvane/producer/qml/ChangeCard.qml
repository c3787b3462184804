import QtQuick
import Corvane.Design

// One change the Producer made: its title and detail, "Take a look" and "Undo" (or the hint that
// Ctrl+Z still reaches it).
Rectangle {
    id: card
    objectName: "changeCard"
    property string title
    property string detail
    property bool canLook: false
    property bool canUndo: false
    property bool undoHint: false
    signal review()
    signal undo()

    implicitHeight: column.implicitHeight + 24
    radius: 14
    color: Theme.colors.surfaceRaised
    border.width: 0.5
    border.color: Theme.colors.separatorToken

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
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: "textHeadline"
                text: card.title
            }
        }
        StyledText {
            width: parent.width
            textStyle: "textCallout"
            color: Theme.colors.secondaryLabelToken
            wrapMode: Text.Wrap
            text: card.detail
        }
        Row {
            spacing: 10
            visible: card.canLook || card.canUndo || card.undoHint
            ButtonView {
                objectName: "takeALook"
                visible: card.canLook
                title: "Take a look"
                style: "secondary"
                size: "small"
                onClicked: card.review()
            }
            ButtonView {
                objectName: "undoChange"
                visible: card.canUndo
                title: "Undo"
                icon: "sf:arrow.uturn.backward"
                style: "ghost"
                size: "small"
                onClicked: card.undo()
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                visible: !card.canUndo && card.undoHint
                textStyle: "textCaption"
                color: Theme.colors.tertiaryLabelToken
                text: "Undo with Ctrl+Z"
            }
        }
    }
}
