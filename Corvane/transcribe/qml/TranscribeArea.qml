import QtQuick
import QtQuick.Controls
import Corvane.Transcribe

// What the edit stage shows where the transcript will be while the job is not idle and the takes
// have no words: the progress while it works, the gate otherwise, in a scrolling column with 24
// points above and below, and a scroll bar where the room is too short for all of it. It takes no
// room while the job does not show; `needed` is the height that shows all of it.
Flickable {
    id: area
    objectName: "transcribeArea"
    property TranscribeData transcribe
    readonly property bool shown: transcribe ? transcribe.shown : false
    readonly property real needed: shown ? content.implicitHeight + 48 : 0

    visible: shown
    contentWidth: width
    contentHeight: Math.max(height, content.implicitHeight + 48)
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar { policy: area.contentHeight > area.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

    Item {
        id: content
        y: 24
        width: area.width
        height: area.contentHeight - 48
        implicitHeight: area.transcribe && area.transcribe.working ? working.implicitHeight : gate.implicitHeight
        TranscribeWorking {
            id: working
            anchors.fill: parent
            transcribe: area.transcribe
            visible: area.transcribe && area.transcribe.working
        }
        TranscribeGate {
            id: gate
            anchors.fill: parent
            transcribe: area.transcribe
            visible: !working.visible
        }
    }
}
