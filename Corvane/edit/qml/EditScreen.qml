import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Navigation
import Corvane.Record
import Corvane.Edit
import Corvane.Timeline
import Corvane.Transcribe
import Corvane.Sounds

// The edit stage: the bar, the warning line, the empty state while there is no audio, the main
// area, the strip of a recording in place, the transport row and the timeline area. Which parts
// show and how tall the timeline is come from the model's `screen`. The page keeps the keyboard
// (`EditKeys`): after a click on any of its controls Space plays and pauses.
EditKeys {
    id: screen
    objectName: "editScreen"
    // The episode screen gives the page the focus after a press on it.
    readonly property bool takesKeys: true
    property Desk desk
    property AppRouter router
    // The mix stage's model, for the Studio sound switch.
    property QtObject mixing
    readonly property var shown: edit ? edit.screen : ({})
    signal mix()
    signal record()

    Component.onCompleted: {
        if (edit) edit.appear(desk, router)
        screen.forceActiveFocus()
    }
    // Gives a transcript view its model, under the name the view takes it by.
    function hand(view) {
        const model = Qt.binding(() => screen.edit ? screen.edit.transcribing : null)
        if ("transcript" in view)
            view.transcript = model
        else
            view.data = model
    }
    Component.onDestruction: if (edit) edit.disappear(desk)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        EditBar {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            edit: screen.edit
            mixing: screen.mixing
            onMix: screen.mix()
        }
        // The transcript's marks bar, while the page shows.
        Loader {
            objectName: "marksBar"
            Layout.fillWidth: true
            Layout.preferredHeight: item ? item.implicitHeight : 0
            active: screen.shown.page || false
            source: "qrc:/Corvane/Transcript/qml/MarksBar.qml"
            onLoaded: screen.hand(item)
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.colors.separatorToken }
        RecordWarning {
            objectName: "editWarning"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            visible: screen.shown.warned || false
            message: screen.shown.warning || ""
            onDismiss: screen.edit.dismiss()
        }
        EditEmpty {
            id: empty
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !(screen.shown.hasAudio || false)
            edit: screen.edit
            desk: screen.desk
            onRecord: screen.record()
        }
        // The main area: the transcript page, or the transcription views while takes wait for
        // their words, take the room; otherwise a divider alone.
        Item {
            objectName: "page"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // In a short window the transcript keeps room for a few lines, and the transcription's
            // offer or progress room for the whole of it: the timeline gives way (its tracks
            // scroll) rather than the words or the offer's buttons.
            Layout.minimumHeight: visible ? Math.max(200, transcribeArea.visible ? transcribeArea.needed : 0) : 0
            visible: screen.shown.page || screen.shown.transcribing || false
            Loader {
                anchors.fill: parent
                active: screen.shown.page || false
                source: "qrc:/Corvane/Transcript/qml/TranscriptPane.qml"
                onLoaded: screen.hand(item)
            }
            TranscribeArea {
                id: transcribeArea
                anchors.fill: parent
                transcribe: screen.edit ? screen.edit.transcribe : null
                visible: screen.shown.transcribing || false
            }
            Loader {
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 20 }
                // Never wider than the transcript beside the Producer panel: the quotation gives way.
                width: item ? Math.min(item.implicitWidth, parent.width - 24) : 0
                active: screen.shown.page || false
                visible: screen.shown.selection || false
                source: "qrc:/Corvane/Transcript/qml/SelectionBar.qml"
                onLoaded: screen.hand(item)
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.colors.separatorToken
        }
        // The sound picker while a sound is being added, else the tools of a selected clip.
        Item {
            id: soundPanel
            objectName: "soundPanelPlace"
            readonly property bool picking: screen.shown.picking || false
            readonly property bool tools: screen.shown.tools || false
            readonly property Item panel: picking ? picker : (tools ? soundTools : null)
            Layout.fillWidth: true
            Layout.preferredHeight: panel ? panel.implicitHeight : 0
            clip: true
            SoundPicker {
                id: picker
                width: parent.width
                edit: screen.edit
                visible: soundPanel.picking
                opacity: visible ? 1 : 0
                y: visible ? 0 : 6
                Behavior on opacity { NumberAnimation { duration: 160 } }
                Behavior on y { NumberAnimation { duration: 160 } }
                onChooseFiles: soundFiles.open()
                onRecord: screen.record()
            }
            SoundTools {
                id: soundTools
                width: parent.width
                edit: screen.edit
                visible: soundPanel.tools && !soundPanel.picking
                opacity: visible ? 1 : 0
                y: visible ? 0 : 6
                Behavior on opacity { NumberAnimation { duration: 160 } }
                Behavior on y { NumberAnimation { duration: 160 } }
            }
            // The track menu's recordings: audio and video files, several at once.
            FileChooser {
                id: recordingFiles
                objectName: "trackRecordingChooser"
                kind: "recordings"
                several: true
                nameFilters: [screen.edit ? screen.edit.texts.soundFiles : ""]
                desk: screen.desk
                onChosen: (files) => { if (screen.edit) screen.edit.bringAskedRecordings(files) }
            }
            Connections {
                target: screen.edit
                function onRecordingsAsked() { recordingFiles.open() }
            }
            // The picker's "Choose a file…": audio and video files, several at once.
            FileChooser {
                id: soundFiles
                objectName: "soundFileChooser"
                kind: "sounds"
                several: true
                nameFilters: [screen.edit ? screen.edit.texts.soundFiles : ""]
                desk: screen.desk
                onChosen: (files) => { if (screen.edit) screen.edit.chooseSounds(files) }
            }
        }
        FixStrip {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            visible: screen.shown.fixShown || false
            fix: screen.edit ? screen.edit.fixing : null
        }
        EditTransport {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            edit: screen.edit
        }
        TimelineArea {
            id: timelineArea
            edit: screen.edit
            readonly property real fixed: screen.shown.timelineHeight !== undefined ? screen.shown.timelineHeight : -1
            readonly property real most: screen.shown.timelineMost !== undefined ? screen.shown.timelineMost : -1
            Layout.fillWidth: true
            Layout.fillHeight: fixed < 0
            Layout.preferredHeight: fixed >= 0 ? fixed : -1
            Layout.minimumHeight: fixed >= 0 ? Math.min(fixed, 110) : 0
            Layout.maximumHeight: fixed >= 0 ? fixed : (most >= 0 ? most : Number.POSITIVE_INFINITY)
        }
    }
}
