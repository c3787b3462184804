import QtQuick
import Corvane.Design
import Corvane.Mix

// "Finish for": the loudness targets, the chosen one marked; a choice finishes the episode to
// it as one step, or changes nothing when it already is.
MixCard {
    id: card
    objectName: "finishFor"
    property MixData mix
    // By position: the rows keep their identity while the model changes around them.
    readonly property var rows: mix ? mix.finishRows : []
    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        width: parent.width
        spacing: 8
        StyledText { textStyle: "textMicro"; color: Theme.colors.tertiaryLabelToken; text: card.mix ? card.mix.texts.finishFor : "" }
        Repeater {
            model: card.rows.length
            delegate: Rectangle {
                required property int index
                readonly property var modelData: card.rows[index]
                objectName: "finishRow"
                width: column.width
                height: choice.implicitHeight + 12
                radius: height / 2
                color: Theme.colors[modelData.fill]
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title
                Accessible.selected: modelData.selected
                Accessible.onPressAction: card.mix.finish(modelData.target)
                Row {
                    id: choice
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    IconView { anchors.verticalCenter: parent.verticalCenter; icon: modelData.icon; size: 12; color: Theme.colors[modelData.iconColor] }
                    StyledText { anchors.verticalCenter: parent.verticalCenter; textStyle: "textBody"; text: modelData.title }
                }
                TapHandler { onTapped: card.mix.finish(modelData.target) }
            }
        }
    }
}
