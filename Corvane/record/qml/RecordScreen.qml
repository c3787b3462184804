import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Plan.Shared
import Corvane.Record

// The record stage: the bar, the add-source panel while it is open, the warning line, the
// prompter (or the large live wave), the deck and, under the prompter, the voice lane. Its keys:
// R records and pauses, M drops a marker (both only without modifiers), Space moves on. It holds
// no recording logic; `edit` and `plan` lead to the other stages.
FocusScope {
    id: screen
    objectName: "recordScreen"
    required property RecordData record
    // The record screen keeps the keyboard after a click on the page.
    readonly property bool takesKeys: true
    signal edit()
    signal plan(string part)
    signal recordedAll()

    Component.onCompleted: {
        record.appear()
        screen.forceActiveFocus()
    }
    Component.onDestruction: record.disappear()

    Connections {
        target: screen.record
        function onAllRecorded() { screen.recordedAll() }
    }

    Keys.onPressed: (event) => {
        const modified = (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier | Qt.ShiftModifier)) !== 0
        if (event.key === Qt.Key_R) {
            if (modified) { event.accepted = false; return }
            screen.record.recordKey()
            event.accepted = true
        } else if (event.key === Qt.Key_M) {
            if (modified) { event.accepted = false; return }
            screen.record.dropMarker()
            event.accepted = true
        } else if (event.key === Qt.Key_Space) {
            screen.record.nextKey()
            event.accepted = true
        } else {
            event.accepted = false
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RecordBar {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            record: screen.record
            onEdit: screen.edit()
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.colors.separatorToken
        }
        Loader {
            id: adding
            Layout.fillWidth: true
            active: screen.record.adding
            visible: active
            sourceComponent: Enter {
                preset: "fromTop"
                height: panel.implicitHeight
                AddSourcePanel {
                    id: panel
                    width: adding.width
                    record: screen.record
                }
            }
        }
        RecordWarning {
            Layout.fillWidth: true
            visible: screen.record.message !== ""
            message: screen.record.message
            onDismiss: screen.record.dismissMessage()
        }
        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: !screen.record.prompter ? bigWave
                           : screen.record.prompt === "script" ? script
                           : screen.record.prompt === "points" ? points : note
        }
        RecordDeck {
            Layout.fillWidth: true
            record: screen.record
        }
        RecordLane {
            Layout.fillWidth: true
            visible: screen.record.prompter && !screen.record.adding
            record: screen.record
        }
    }

    Component {
        id: script
        PromptScript {
            lines: screen.record.scriptLines
            current: screen.record.currentLine
        }
    }
    Component {
        id: points
        PromptPoints {
            title: screen.record.heading
            points: screen.record.points
            current: screen.record.currentPoint
        }
    }
    Component {
        id: note
        NoPlanNote { onWrite: screen.plan(screen.record.partID) }
    }
    Component {
        id: bigWave
        Item {
            LiveWave {
                objectName: "bigWave"
                // Drawn in a layer of its own, with a renderer of its own (see LiveWave.hpp).
                layer.enabled: true
                anchors.centerIn: parent
                width: parent.width
                height: 240
                record: screen.record
                full: true
                recording: screen.record.recording
                still: screen.record.sourceCount === 0
                recordingColor: Theme.colors.speakerHost
                restColor: Theme.colors.tertiaryLabelToken
                lineColor: Theme.colors.separatorToken
                Accessible.role: Accessible.Graphic
                Accessible.name: qsTranslate("Corvane", "Your voice, live")
            }
        }
    }
}
