import QtQuick
import Corvane.Design

// The two-way switch between talking points and the full script. `mode` is the host's
// PromptMode (0 points, 1 script); a click asks for a mode through `choose`.
Rectangle {
    id: modes
    objectName: "modeSwitch"
    property int mode: 0
    signal choose(int mode)

    implicitWidth: segments.implicitWidth + 6
    implicitHeight: segments.implicitHeight + 6
    radius: height / 2
    color: Theme.colors.fillSubtle
    border.width: 0.5
    border.color: Theme.colors.glassStroke

    Row {
        id: segments
        x: 3
        y: 3
        spacing: 2
        Repeater {
            model: [{ mode: 0, label: "Talking points" }, { mode: 1, label: "Full script" }]
            delegate: Rectangle {
                id: segment
                required property var modelData
                readonly property bool selected: modes.mode === modelData.mode
                width: words.implicitWidth + 22
                height: words.implicitHeight + 8
                radius: height / 2
                color: selected ? Theme.colors.fillSelected : Theme.colors.clearToken
                Accessible.role: Accessible.Button
                Accessible.name: qsTranslate("Corvane", modelData.label)
                Accessible.selectable: true
                Accessible.selected: selected
                Accessible.onPressAction: modes.choose(modelData.mode)
                StyledText {
                    id: words
                    anchors.centerIn: parent
                    textStyle: "textCaption"
                    color: segment.selected ? Theme.colors.labelToken : Theme.colors.secondaryLabelToken
                    text: qsTranslate("Corvane", segment.modelData.label)
                    Accessible.ignored: true
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: modes.choose(segment.modelData.mode)
                }
            }
        }
    }
}
