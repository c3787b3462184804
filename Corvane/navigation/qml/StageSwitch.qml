import QtQuick
import Corvane.Design

// The episode toolbar's row of stages; `items` come from the stage switch's model (stage, title,
// ticked, active). Picking a stage, the shown one too, runs `select` with it. `compact` draws it
// narrower for a narrow window (less room around each title, no dot before a stage not done), so
// that the episode's title beside it keeps room to be read; `fullWidth` is its width when not.
Item {
    id: stageSwitch
    objectName: "stageSwitch"
    property var items: []
    property bool compact: false
    // The titles as drawn, the room around each and its mark (a tick is the wider), measured apart
    // from the switch so that it never depends on `compact`.
    readonly property real fullWidth: titles.implicitWidth + items.length * (22 + 13) + Math.max(0, items.length - 1) * 2 + 8
    signal select(int stage)

    implicitWidth: row.implicitWidth + 8
    implicitHeight: row.implicitHeight + 8

    Row {
        id: titles
        visible: false
        Repeater {
            model: stageSwitch.items
            delegate: StyledText {
                required property var modelData
                textStyle: "textCallout"
                font.weight: Font.Medium
                text: modelData.title
            }
        }
    }
    ViewGlass {
        anchors.fill: parent
        capsule: true
    }
    Row {
        id: row
        x: 4
        y: 4
        spacing: 2
        Repeater {
            model: stageSwitch.items
            delegate: Item {
                id: item
                required property var modelData
                objectName: "stage-" + modelData.title
                implicitWidth: content.implicitWidth + (stageSwitch.compact ? 12 : 22)
                implicitHeight: content.implicitHeight + 10
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title
                Accessible.selectable: true
                Accessible.selected: modelData.active
                Accessible.onPressAction: stageSwitch.select(modelData.stage)

                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: (item.modelData.active ? Theme.colors.fillSelected : Theme.colors.clearToken)
                }
                Row {
                    id: content
                    anchors.centerIn: parent
                    spacing: 5
                    IconView {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: item.modelData.ticked
                        icon: "sf:checkmark"
                        size: 8
                        weight: Font.Black
                        color: Theme.colors.success
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !item.modelData.ticked && !stageSwitch.compact
                        width: 5
                        height: 5
                        radius: 2.5
                        color: Theme.colors.quaternaryLabelToken
                    }
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: "textCallout"
                        font.weight: Font.Medium
                        color: (item.modelData.active ? Theme.colors.labelToken : Theme.colors.secondaryLabelToken)
                        text: item.modelData.title
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: stageSwitch.select(item.modelData.stage)
                }
            }
        }
    }
}
