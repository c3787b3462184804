import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Transcript

// The one-line bar above the transcript: the cleanup marks counted by kind, each chip filtering
// the page to the paragraphs that hold that kind, and while filtered what is shown with "Show all".
Item {
    id: bar
    property TranscriptData transcript
    implicitHeight: 40

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 8

        StyledText {
            textStyle: "textCaption"
            color: Theme.colors.tertiaryLabelToken
            text: qsTranslate("Corvane", bar.transcript ? bar.transcript.marksHeading : "")
        }

        Repeater {
            model: bar.transcript ? bar.transcript.chips : []
            delegate: Item {
                id: chip
                required property var modelData
                objectName: "chip-" + modelData.kind
                implicitWidth: tag.implicitWidth
                implicitHeight: tag.implicitHeight
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.selected: modelData.selected
                Accessible.onPressAction: bar.transcript.toggleFilter(modelData.kind)
                Tag {
                    id: tag
                    label: chip.modelData.label
                    icon: chip.modelData.icon
                    tone: chip.modelData.tone
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: bar.transcript.toggleFilter(chip.modelData.kind)
                }
            }
        }

        Row {
            id: banner
            objectName: "filterBanner"
            spacing: 6
            visible: opacity > 0
            opacity: bar.transcript && bar.transcript.filter !== "" ? 1 : 0
            Behavior on opacity { SpringMotion { response: 0.2 } }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: "textCaption"
                color: Theme.colors.secondaryLabelToken
                text: qsTranslate("Corvane", bar.transcript ? bar.transcript.banner : "")
            }
            ButtonView {
                objectName: "showAll"
                anchors.verticalCenter: parent.verticalCenter
                title: "Show all"
                style: "ghost"
                size: "small"
                onClicked: bar.transcript.filter = ""
            }
        }

        Item { Layout.fillWidth: true }
    }
}
