import QtQuick
import Corvane.Design

// The one sentence of advice under a sound check's result; nothing at all without advice.
StyledText {
    objectName: "checkAdvice"
    property string advice
    visible: advice !== ""
    width: 560
    wrapMode: Text.Wrap
    horizontalAlignment: Text.AlignLeft
    textStyle: "textBody"
    color: Theme.colors.warning
    text: advice
}
