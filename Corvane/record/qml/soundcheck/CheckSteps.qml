import QtQuick
import Corvane.Design

// The onboarding's steps beside the sound check: "Your show" done, "Mic and room" the current
// step, ticked once the check has heard a voice.
Item {
    id: steps
    objectName: "checkSteps"
    property bool measured
    implicitWidth: 260

    Column {
        x: 24
        y: 32
        width: parent.width - 48
        spacing: 6
        Item {
            width: parent.width
            height: first.implicitHeight + 16
            Row {
                id: first
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                IconView {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "sf:checkmark.circle.fill"
                    size: 14
                    color: Theme.colors.success
                    Accessible.ignored: true
                }
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: "textHeadline"
                    color: Theme.colors.secondaryLabelToken
                    text: qsTranslate("Corvane", "Your show")
                }
            }
        }
        Rectangle {
            width: parent.width
            height: second.implicitHeight + 16
            radius: 14
            color: Theme.colors.fillSelected
            border.width: 0.5
            border.color: Theme.colors.glassStroke
            antialiasing: true
            Row {
                id: second
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                IconView {
                    objectName: "checkStepIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    icon: steps.measured ? "sf:checkmark.circle.fill" : "sf:2.circle.fill"
                    size: 14
                    color: steps.measured ? Theme.colors.success : Theme.colors.accentToken
                    Accessible.ignored: true
                }
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: "textHeadline"
                    color: Theme.colors.labelToken
                    text: qsTranslate("Corvane", "Mic and room")
                }
            }
        }
    }
}
