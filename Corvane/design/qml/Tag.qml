import QtQuick
import Corvane.Design

// A small capsule label with an optional icon, coloured by its tone.
Rectangle {
    id: tag
    property string label
    property string icon
    property string tone: "neutral"
    readonly property var toneColors: Theme.toneColors(tone, Theme.dark)

    readonly property real iconRoom: icon !== "" ? 13 : 0
    implicitWidth: 16 + iconRoom + words.implicitWidth
    implicitHeight: Math.max(words.implicitHeight, icon !== "" ? 9 : 0) + 6
    radius: height / 2
    color: toneColors.background

    Accessible.role: Accessible.StaticText
    Accessible.name: words.text

    Row {
        id: row
        x: 8
        y: 3
        spacing: 4
        IconView {
            visible: tag.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            icon: tag.icon
            size: 9
            weight: Font.Bold
            color: tag.toneColors.icon
        }
        StyledText {
            id: words
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textCaption"
            text: qsTranslate("Corvane", tag.label)
            color: tag.toneColors.text
            elide: Text.ElideRight
            maximumLineCount: 1
            wrapMode: Text.NoWrap
            width: Math.max(0, Math.min(implicitWidth, tag.width - 16 - tag.iconRoom))
        }
    }
}
