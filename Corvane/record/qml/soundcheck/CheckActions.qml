import QtQuick
import Corvane.Design
import Corvane.Record

// The sound check's action row: "Open the studio" once measured, the listen button ("Listen to
// the room", "Listen again" after a result) while not listening and with microphones, the note
// or the prompt while listening, "Skip for now" before a result. Only the note or the prompt
// shows while listening.
Row {
    id: actions
    objectName: "checkActions"
    required property SoundCheckModel check
    signal finish()
    spacing: 10

    ButtonView {
        objectName: "openStudio"
        anchors.verticalCenter: parent.verticalCenter
        // Comes and goes with the phase in a spring.
        opacity: (actions.check.measured) ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { enabled: !Motion.reduceMotion; SpringMotion {} }
        title: "Open the studio"
        icon: "sf:arrow.right"
        style: "primary"
        size: "large"
        onClicked: actions.finish()
    }
    ButtonView {
        objectName: "listen"
        anchors.verticalCenter: parent.verticalCenter
        // Comes and goes with the phase in a spring.
        opacity: (!actions.check.listening && actions.check.micCount > 0) ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { enabled: !Motion.reduceMotion; SpringMotion {} }
        title: actions.check.measured ? "Listen again" : "Listen to the room"
        icon: actions.check.measured ? "sf:arrow.clockwise" : "sf:ear"
        style: actions.check.measured ? "secondary" : "primary"
        size: "large"
        onClicked: actions.check.listen()
    }
    Row {
        objectName: "quietNote"
        anchors.verticalCenter: parent.verticalCenter
        // Comes and goes with the phase in a spring.
        opacity: (actions.check.phase === "quiet") ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { enabled: !Motion.reduceMotion; SpringMotion {} }
        spacing: 8
        Spinner {
            anchors.verticalCenter: parent.verticalCenter
            visible: parent.visible
        }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textBodyLarge"
            color: Theme.colors.labelToken
            text: qsTranslate("Corvane", "Stay quiet for ten seconds…")
        }
    }
    Row {
        objectName: "speakingPrompt"
        anchors.verticalCenter: parent.verticalCenter
        // Comes and goes with the phase in a spring.
        opacity: (actions.check.phase === "speaking") ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { enabled: !Motion.reduceMotion; SpringMotion {} }
        spacing: 8
        Loop {
            anchors.verticalCenter: parent.verticalCenter
            width: 15
            height: 15
            preset: "pulse"
            active: parent.visible
            Accessible.ignored: true
            IconView {
                icon: "sf:mic.fill"
                size: 15
                color: Theme.colors.record
            }
        }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textBodyLarge"
            color: Theme.colors.labelToken
            text: qsTranslate("Corvane", "Now say a sentence, the way you'd open your show.")
        }
    }
    ButtonView {
        objectName: "skip"
        anchors.verticalCenter: parent.verticalCenter
        // Comes and goes with the phase in a spring.
        opacity: (!actions.check.measured && !actions.check.listening) ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { enabled: !Motion.reduceMotion; SpringMotion {} }
        title: "Skip for now"
        style: "ghost"
        size: "regular"
        onClicked: actions.finish()
    }
}
