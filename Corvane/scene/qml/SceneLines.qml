import QtQuick
import Corvane.Design
import Corvane.Scene

// The script: its heading and one editable row per line, lit, dimmed and locked as the take is
// recorded.
Column {
    id: lines
    objectName: "sceneLines"
    property SceneData scene
    readonly property var texts: scene ? scene.texts : ({})
    spacing: 10

    Column {
        width: lines.width
        spacing: 4
        StyledText { textStyle: "textTitle"; color: Theme.colors.labelToken; text: lines.texts.linesTitle || "" }
        StyledText {
            width: lines.width
            wrapMode: Text.WordWrap
            textStyle: "textBody"
            color: Theme.colors.secondaryLabelToken
            text: lines.texts.linesDetail || ""
        }
    }
    Repeater {
        model: lines.scene ? lines.scene.lines : []
        delegate: Enter {
            required property var modelData
            required property int index
            preset: "fadeUp"
            delay: index * 0.06
            width: lines.width
            SceneLineRow {
                width: lines.width
                line: modelData
                onCommit: (text) => lines.scene.setLine(modelData.id, text)
            }
        }
    }
}
