import QtQuick
import Corvane.Design

// A titled list of options of which one is chosen; each row a capsule to tap.
Column {
    id: choices
    property string title
    // Rows of {title, value, chosen}.
    property var options: []
    signal choose(int value)
    spacing: 8

    StyledText {
        textStyle: "textMicro"
        text: choices.title
        color: Theme.colors.tertiaryLabelToken
    }
    Repeater {
        model: choices.options
        delegate: Rectangle {
            id: option
            required property var modelData
            width: choices.width
            height: words.implicitHeight + 12
            radius: height / 2
            antialiasing: true
            color: Theme.colors[modelData.chosen ? "fillSelected" : "clearToken"]
            Accessible.role: Accessible.Button
            Accessible.name: modelData.title
            Accessible.selected: modelData.chosen
            Accessible.onPressAction: choices.choose(option.modelData.value)
            IconView {
                id: mark
                anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                icon: option.modelData.chosen ? "sf:largecircle.fill.circle" : "sf:circle"
                size: 12
                color: Theme.colors[option.modelData.chosen ? "accentToken" : "tertiaryLabelToken"]
                Accessible.ignored: true
            }
            StyledText {
                id: words
                anchors { left: mark.right; leftMargin: 8; right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                textStyle: "textBody"
                text: option.modelData.title
                color: Theme.colors.labelToken
                elide: Text.ElideRight
                Accessible.ignored: true
            }
            TapHandler { onTapped: choices.choose(option.modelData.value) }
        }
    }
}
