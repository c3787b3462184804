import QtQuick
import Corvane.Design
import Corvane.Navigation
import Corvane.Transcribe

// Where the transcript will be while the takes have no words and the job needs the person: the
// one-time consent, waiting for a connection, a stopped job, or, without an account, the
// transcript made on this computer. An icon, a title, a reason and at most two actions, every
// text from its model; without an account, and only in a copy with a hosted service, a note that
// the transcript service needs one.
Item {
    id: gate
    objectName: "transcribeGate"
    property TranscribeData transcribe

    implicitHeight: stack.implicitHeight

    Column {
        id: stack
        anchors.centerIn: parent
        width: Math.min(parent.width, 420)
        spacing: 12

        IconView {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 28; height: 28
            size: 28
            weight: Font.Light
            icon: gate.transcribe ? gate.transcribe.icon : ""
            color: gate.transcribe && gate.transcribe.warns ? Theme.colors.warning : Theme.colors.tertiaryLabelToken
            Accessible.ignored: true
        }
        StyledText {
            objectName: "transcribeTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: "textTitle"
            color: Theme.colors.labelToken
            text: gate.transcribe ? gate.transcribe.title : ""
        }
        StyledText {
            objectName: "transcribeReason"
            visible: text !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            width: 360
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            textStyle: "textBody"
            color: Theme.colors.secondaryLabelToken
            text: gate.transcribe ? gate.transcribe.reason : ""
        }
        // Why the model's download stopped, in the warning colour, apart from the offer.
        StyledText {
            objectName: "transcribeProblem"
            visible: text !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            width: 360
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            textStyle: "textBody"
            color: Theme.colors.warning
            text: gate.transcribe ? gate.transcribe.problem : ""
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            ButtonView {
                objectName: "transcribeAction"
                visible: title !== ""
                title: gate.transcribe ? gate.transcribe.actionTitle : ""
                icon: gate.transcribe ? gate.transcribe.actionIcon : ""
                style: "primary"
                onClicked: gate.transcribe.act()
                Accessible.name: title
            }
            ButtonView {
                objectName: "transcribeHere"
                visible: title !== ""
                title: gate.transcribe ? gate.transcribe.hereTitle : ""
                icon: "sf:laptopcomputer"
                style: "secondary"
                onClicked: gate.transcribe.transcribeHere()
                Accessible.name: title
            }
        }
        StyledText {
            objectName: "transcribeHereNote"
            visible: text !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            width: 360
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            textStyle: "textCallout"
            color: Theme.colors.tertiaryLabelToken
            text: gate.transcribe ? gate.transcribe.hereNote : ""
        }
        // The transcript service needs an account; said only where this copy has one to sign in
        // to, and of the service alone, never of the road on this computer.
        NeedsAccount {
            visible: hosted && (gate.transcribe ? gate.transcribe.needsAccount : false)
            anchors.horizontalCenter: parent.horizontalCenter
            width: 360
            what: gate.transcribe ? gate.transcribe.serviceName : ""
        }
    }
}
