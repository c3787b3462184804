import QtQuick
import Corvane.Design
import Corvane.Transcribe

// The running transcription: a bar that follows the job's progress, one line on what comes back,
// and Stop.
Item {
    id: working
    objectName: "transcribeWorking"
    property TranscribeData data
    property real shown: data ? data.progress : 0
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
            label: working.data ? working.data.workingTitle : ""
            Accessible.role: Accessible.ProgressBar
            Accessible.name: label
        }
        StyledText {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 340
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            textStyle: "textCallout"
            color: Theme.colors.tertiaryLabelToken
            text: working.data ? working.data.workingHint : ""
        }
        ButtonView {
            objectName: "transcribeStop"
            anchors.horizontalCenter: parent.horizontalCenter
            title: working.data ? working.data.stopTitle : ""
            icon: "sf:stop.fill"
            style: "secondary"
            size: "small"
            onClicked: working.data.stop()
            Accessible.name: title
        }
    }
}
