import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Navigation
import Corvane.Record

// The clock of what the part holds, the record button and the marker, retake, pause and next
// buttons, centred between the clock and a spacer as wide as it (where the page is too narrow
// for both, the spacer gives way). The clock is read at the display's rate while a take runs.
RowLayout {
    id: transport
    required property RecordData record
    readonly property bool active: record.recording || record.paused
    spacing: 18

    React {
        preset: "pop"
        value: transport.active
        Layout.preferredWidth: 220
        // In a narrow page the clock's side and the spacer across give up their room first.
        Layout.minimumWidth: sizing.implicitWidth
        Layout.preferredHeight: sizing.implicitHeight
        StyledText {
            id: sizing
            visible: false
            textStyle: "textMonoLarge"
            text: "00:00:00"
        }
        LiveText {
            id: clock
            objectName: "transportClock"
            width: 220
            height: sizing.implicitHeight
            font: TypeScale.font("textMonoLarge")
            color: transport.record.recording ? Theme.colors.record : Theme.colors.secondaryLabelToken
            format: "clock"
            source: transport.record
            property: "partLength"
            value: transport.record.partLength
            running: transport.record.recording
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTranslate("Corvane", "Recorded in this part")
            Accessible.description: clock.text
        }
    }
    Item { Layout.fillWidth: true }
    IconButton {
        icon: "sf:bookmark"
        label: qsTranslate("Corvane", "Add marker (M)")
        enabled: transport.record.recording
        opacity: enabled ? 1 : 0.4
        onClicked: transport.record.dropMarker()
    }
    RecordButton {
        recording: transport.active
        busy: transport.record.starting
        onClicked: transport.record.pressRecord()
    }
    IconButton {
        visible: transport.active
        icon: "sf:arrow.uturn.backward"
        label: qsTranslate("Corvane", "Mark a retake")
        enabled: transport.record.recording
        opacity: enabled ? 1 : 0.4
        onClicked: transport.record.dropRetake()
    }
    IconButton {
        visible: transport.active
        objectName: "pauseButton"
        icon: transport.record.paused ? "sf:play.fill" : "sf:pause.fill"
        label: transport.record.paused ? qsTranslate("Corvane", "Resume") : qsTranslate("Corvane", "Pause")
        onClicked: transport.record.pauseKey()
    }
    IconButton {
        icon: "sf:forward.end"
        label: qsTranslate("Corvane", "Next point (Space)")
        onClicked: transport.record.nextKey()
    }
    Item { Layout.fillWidth: true }
    Item { Layout.preferredWidth: 220; Layout.minimumWidth: 0; Layout.preferredHeight: 1 }
}
