import QtQuick
import Corvane.Design

// The research's angle and why it holds, on a soft gradient.
Rectangle {
    id: card
    objectName: "angleCard"
    property string label
    property string angle
    property string why
    implicitHeight: rows.implicitHeight + 36
    radius: 20
    border.width: 0.5
    border.color: Theme.colors.glassStroke
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Theme.colors.ambientBlue }
        GradientStop { position: 1; color: Theme.colors.surface }
    }
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ", " + angle + (why !== "" ? ", " + why : "")

    Column {
        id: rows
        x: 18
        y: 18
        width: card.width - 36
        spacing: 8
        StyledText {
            textStyle: "textMicro"
            color: Theme.colors.accentToken
            text: card.label
            Accessible.ignored: true
        }
        StyledText {
            width: parent.width
            textStyle: "textTitle"
            color: Theme.colors.labelToken
            text: card.angle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
        StyledText {
            width: parent.width
            visible: card.why !== ""
            textStyle: "textBodyLarge"
            color: Theme.colors.secondaryLabelToken
            text: card.why
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
    }
}
