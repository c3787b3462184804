import QtQuick
import Corvane.Design
import Corvane.NewEpisode

// The card shown while recordings are brought in: their name, length, rate and origin, the
// progress, and the steps of the import.
Rectangle {
    id: card
    objectName: "importProgress"
    property ImportProgressData progress
    property string cancelText: "Cancel"
    signal cancel()

    implicitHeight: column.implicitHeight + 36
    radius: 20
    color: Theme.colors.surfaceRaised
    border.width: 0.5
    border.color: Theme.colors.separatorToken

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 18 }
        spacing: 14

        Item {
            width: parent.width
            height: 36
            Rectangle {
                id: badge
                width: 36
                height: 36
                radius: 10
                color: Theme.colors.accentSoft
                IconView { anchors.centerIn: parent; icon: "sf:waveform"; size: 15; color: Theme.colors.accentToken }
            }
            Column {
                anchors { left: badge.right; leftMargin: 12; right: cancelButton.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                spacing: 2
                StyledText {
                    objectName: "importName"
                    width: parent.width
                    textStyle: "textHeadline"
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    text: card.progress ? card.progress.name : ""
                }
                StyledText {
                    objectName: "importMeta"
                    width: parent.width
                    textStyle: "textCaption"
                    color: Theme.colors.tertiaryLabelToken
                    maximumLineCount: 1
                    text: card.progress ? card.progress.meta : " "
                }
            }
            ButtonView {
                id: cancelButton
                objectName: "importCancel"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                title: card.cancelText
                style: "ghost"
                size: "small"
                onClicked: card.cancel()
            }
        }

        TrackedProgressBar {
            objectName: "importBar"
            width: parent.width
            value: card.progress ? card.progress.progress : 0
        }

        Column {
            width: parent.width
            spacing: 8
            Repeater {
                model: card.progress ? card.progress.steps : []
                delegate: ImportStepRow {
                    required property var modelData
                    objectName: "importStep"
                    width: parent.width
                    mark: modelData.mark
                    label: modelData.label
                }
            }
        }
    }
}
