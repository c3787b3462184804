import QtQuick
import Corvane.Design
import Corvane.Transcribe

// The running transcription: a bar that follows the job's progress, the parts of a long recording
// heard so far, one line on what comes back, and Stop (not while only takes heard on their own
// hold the place: theirs is not the job's to stop).
Item {
    id: working
    objectName: "transcribeWorking"
    property TranscribeData transcribe
    property real shown: transcribe ? transcribe.progress : 0
    Behavior on shown { SpringMotion { response: 0.4 } }

    implicitHeight: stack.implicitHeight

    Column {
        id: stack
        anchors.centerIn: parent
        width: 340
        spacing: 14

        TrackedProgressBar {
            objectName: "transcribeProgress"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 320
            value: working.shown
            label: working.transcribe ? working.transcribe.workingTitle : ""
            Accessible.role: Accessible.ProgressBar
            Accessible.name: label
        }
        StyledText {
            objectName: "transcribePieces"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: text !== ""
            horizontalAlignment: Text.AlignHCenter
            textStyle: "textCallout"
            color: Theme.colors.secondaryLabelToken
            text: working.transcribe ? working.transcribe.heardText : ""
        }
        StyledText {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 340
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            textStyle: "textCallout"
            color: Theme.colors.tertiaryLabelToken
            text: working.transcribe ? working.transcribe.workingHint : ""
        }
        ButtonView {
            objectName: "transcribeStop"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: working.transcribe ? working.transcribe.canStop : false
            title: working.transcribe ? working.transcribe.stopTitle : ""
            icon: "sf:stop.fill"
            style: "secondary"
            size: "small"
            onClicked: working.transcribe.stop()
            Accessible.name: title
        }
    }
}
