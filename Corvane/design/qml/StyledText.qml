import QtQuick
import Corvane.Design

// Text in one of the named styles of the type scale ("textBody", "textCaption", ...).
Text {
    property string textStyle: "textBody"
    readonly property real styleLineHeight: TypeScale.lineHeight(textStyle)

    font: TypeScale.font(textStyle)
    lineHeight: styleLineHeight > 0 ? styleLineHeight : 1.0
    lineHeightMode: styleLineHeight > 0 ? Text.FixedHeight : Text.ProportionalHeight
    color: Theme.colors.labelToken
    textFormat: Text.PlainText
}
