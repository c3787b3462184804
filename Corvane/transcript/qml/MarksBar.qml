import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Transcript

// The one-line bar above the transcript: the cleanup marks counted by kind, each chip filtering
// the page to the paragraphs that hold that kind, and while filtered what is shown with "Show all".
Item {
    id: bar
    property TranscriptData data
    implicitHeight: 40

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 8

        StyledText {
            textStyle: "textCaption"
            color: Theme.colors.tertiaryLabelToken
            text: qsTranslate("Corvane", bar.data ? bar.data.marksHeading : "")
        }

        Repeater {
            model: bar.data ? bar.data.chips : []
            delegate: Item {
                id: chip
                required property var modelData
                objectName: "chip-" + modelData.kind
                implicitWidth: tag.implicitWidth
                implicitHeight: tag.implicitHeight
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.selected: modelData.selected
                Accessible.onPressAction: bar.data.toggleFilter(modelData.kind)
                Tag {
                    id: tag
                    label: chip.modelData.label
                    icon: chip.modelData.icon
                    tone: chip.modelData.tone
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: bar.data.toggleFilter(chip.modelData.kind)
                }
            }
        }

        Row {
            id: banner
            objectName: "filterBanner"
            spacing: 6
            visible: opacity > 0
            opacity: bar.data && bar.data.filter !== "" ? 1 : 0
            Behavior on opacity { SpringMotion { response: 0.2 } }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: "textCaption"
                color: Theme.colors.secondaryLabelToken
                text: qsTranslate("Corvane", bar.data ? bar.data.banner : "")
            }
            ButtonView {
                objectName: "showAll"
                anchors.verticalCenter: parent.verticalCenter
                title: "Show all"
                style: "ghost"
                size: "small"
                onClicked: bar.data.filter = ""
            }
        }

        Item { Layout.fillWidth: true }
    }
}
