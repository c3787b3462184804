import QtQuick
import Corvane.Design
import Corvane.Clips

// One clip as a phone-shaped preview: its opening words on the show's palette with its length,
// and under it the title, where it starts and its score. A click opens it (selects it, or on
// the selected clip picks or unpicks it).
Item {
    id: card
    property string title
    property string start
    property string length
    property string score
    property string hook
    property string palette: "midnight"
    property string font  // the brand font's raw value
    property bool picked
    signal open()

    width: 168
    implicitHeight: frame.height + 10 + caption.height

    // The row reads it as one button (with the selected trait), so the card itself is not read.
    ClipCardFrame {
        id: frame
        objectName: "cardFrame"
        width: 168
        height: 298
        palette: card.palette
        length: card.length
        hook: card.hook
        font: card.font
    }
    // The border: the accent, 2 points, on a picked clip.
    Rectangle {
        anchors.fill: frame
        radius: 14
        color: "transparent"
        antialiasing: true
        border.width: card.picked ? 2 : 1
        border.color: Theme.colors[card.picked ? "accentToken" : "separatorToken"]
    }
    Item {
        id: caption
        y: frame.height + 10
        width: card.width
        height: Math.max(names.implicitHeight, scoreText.implicitHeight)
        Column {
            id: names
            width: parent.width - (scoreText.visible ? scoreText.implicitWidth + 8 : 0)
            spacing: 2
            StyledText {
                width: parent.width
                textStyle: "textHeadline"
                text: card.title
                color: Theme.colors.labelToken
                // The card is narrow: its title takes the lines it needs rather than being cut.
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
            StyledText {
                width: parent.width
                textStyle: "textMono"
                text: card.start
                color: Theme.colors.tertiaryLabelToken
                elide: Text.ElideRight
                Accessible.ignored: true
            }
        }
        StyledText {
            id: scoreText
            anchors.right: parent.right
            visible: card.score !== ""
            textStyle: "textHeadline"
            text: card.score
            color: Theme.colors.success
            Accessible.ignored: true
        }
    }
    TapHandler { onTapped: card.open() }
}
