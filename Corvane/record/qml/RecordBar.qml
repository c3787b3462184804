import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Plan.Shared
import Corvane.Record

// The bar across the record screen: what will be recorded (sources, in sync, the room), adding
// a source, the prompter's mode and its switch, and the way on to editing. Where one row of 44
// points has no room for both ends, the prompter's controls and the way on stand in a second row
// under the sources, so that none lies beyond the screen's edge.
Item {
    id: bar
    required property RecordData record
    signal edit()
    readonly property bool oneRow: leading.implicitWidth + trailing.implicitWidth + 28 + 12 <= width
    implicitHeight: oneRow ? 44 : 80

    RowLayout {
        id: leading
        x: 14
        height: 44
        spacing: 6
        Tag {
            objectName: "sourcesTag"
            label: bar.record.sourcesText
            icon: "sf:mic"
            tone: bar.record.sourceCount === 0 ? "warning" : "neutral"
        }
        Tag {
            visible: bar.record.sourceCount >= 2
            label: "In sync"
            icon: "sf:clock.arrow.2.circlepath"
            tone: "success"
        }
        Tag {
            objectName: "roomTag"
            visible: bar.record.roomLabel !== ""
            label: bar.record.roomLabel
            icon: "sf:waveform"
            tone: bar.record.roomTone
        }
        ButtonView {
            objectName: "addSource"
            visible: !bar.record.recording
            title: "Add a source"
            icon: "sf:plus"
            style: "ghost"
            size: "small"
            enabled: bar.record.canToggleAdding
            opacity: enabled ? 1 : 0.4
            onClicked: bar.record.toggleAdding()
        }
    }
    RowLayout {
        id: trailing
        x: bar.width - 14 - width
        y: bar.oneRow ? 0 : 36
        height: 44
        spacing: 6
        ModeSwitch {
            visible: bar.record.prompter
            mode: bar.record.mode
            onChoose: (mode) => bar.record.mode = mode
        }
        ButtonView {
            objectName: "prompterButton"
            title: bar.record.prompter ? "Hide script" : "Show script"
            icon: "sf:text.aligncenter"
            style: "ghost"
            size: "small"
            onClicked: bar.record.prompter = !bar.record.prompter
        }
        ButtonView {
            objectName: "editWhatIHave"
            visible: !bar.record.recording && !bar.record.paused
            title: "Edit what I have"
            icon: "sf:arrow.right"
            style: "primary"
            size: "small"
            onClicked: bar.edit()
        }
    }
}
