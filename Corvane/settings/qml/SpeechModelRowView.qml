import QtQuick
import Corvane.Design
import Corvane.Settings

// One Whisper model on the settings page: its name and what it uses here (languages, sizes, speed),
// whether the studio hears with it, and its buttons: Download, Cancel while it comes (with the
// bar, size and time left), Remove with one question. The row's model says what is shown when.
Item {
    id: row
    required property SpeechModelRow model
    required property SpeechModelsData models
    readonly property var texts: models.texts

    implicitHeight: column.implicitHeight

    component SmallButton: ButtonView {
        size: "small"
        opacity: enabled ? 1 : 0.5
    }

    Column {
        id: column
        width: parent.width
        spacing: 6
        Item {
            width: parent.width
            height: Math.max(about.implicitHeight, buttons.implicitHeight)
            Column {
                id: about
                width: parent.width - buttons.width - 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Row {
                    spacing: 8
                    StyledText {
                        objectName: "speechModelName"
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: "textHeadline"
                        text: row.model.name
                    }
                    Tag {
                        objectName: "speechModelUsed"
                        visible: row.model.usedFor !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        label: row.model.usedFor
                        icon: "sf:checkmark"
                        tone: "success"
                    }
                    Tag {
                        objectName: "speechModelDefault"
                        visible: row.model.defaultTag !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        label: row.model.defaultTag
                        tone: "accent"
                    }
                    Tag {
                        visible: row.model.installed && row.model.usedFor === ""
                        anchors.verticalCenter: parent.verticalCenter
                        label: row.texts.installed
                    }
                }
                StyledText {
                    objectName: "speechModelDetail"
                    width: parent.width
                    wrapMode: Text.Wrap
                    textStyle: "textCallout"
                    color: Theme.colors.secondaryLabelToken
                    text: [row.model.languages, row.model.sizes, row.model.speed].join(" \u00b7 ")
                }
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                SmallButton {
                    objectName: "speechDownload"
                    visible: row.model.canDownload
                    style: "secondary"
                    icon: "sf:arrow.down.circle"
                    title: row.model.downloadTitle
                    Accessible.name: title + " " + row.model.name
                    onClicked: row.models.download(row.model.id)
                }
                SmallButton {
                    objectName: "speechCancel"
                    visible: row.model.downloading
                    enabled: !row.model.stopping
                    style: "secondary"
                    title: row.texts.cancel
                    Accessible.name: title + " " + row.model.name
                    onClicked: if (enabled) row.models.cancel(row.model.id)
                }
                SmallButton {
                    objectName: "speechRemove"
                    visible: row.model.canRemove
                    style: "ghost"
                    icon: "sf:trash"
                    title: row.texts.remove
                    Accessible.name: title + " " + row.model.name
                    onClicked: row.models.askRemove(row.model.id)
                }
            }
        }
        // The download as it comes.
        Column {
            objectName: "speechProgress"
            visible: row.model.downloading
            width: parent.width
            spacing: 4
            TrackedProgressBar {
                objectName: "speechProgressBar"
                width: parent.width
                value: row.model.fraction
            }
            StyledText {
                objectName: "speechProgressText"
                width: parent.width
                textStyle: "textCaption"
                color: Theme.colors.secondaryLabelToken
                text: row.model.progressText
            }
        }
        StyledText {
            objectName: "speechModelNote"
            visible: text !== ""
            width: parent.width
            wrapMode: Text.Wrap
            textStyle: "textCallout"
            color: Theme.colors.tertiaryLabelToken
            text: row.model.note
        }
        StyledText {
            objectName: "speechModelProblem"
            visible: text !== ""
            width: parent.width
            wrapMode: Text.Wrap
            textStyle: "textCallout"
            color: Theme.colors.destructive
            text: row.model.problem
        }
        // Remove asks once.
        Item {
            objectName: "speechRemoveAsk"
            visible: row.model.confirmingRemove
            width: parent.width
            height: visible ? Math.max(ask.implicitHeight, answers.implicitHeight) : 0
            StyledText {
                id: ask
                width: parent.width - answers.width - 12
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.Wrap
                textStyle: "textCallout"
                color: Theme.colors.labelToken
                text: row.texts.removeAsk
            }
            Row {
                id: answers
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                SmallButton {
                    objectName: "speechKeep"
                    style: "ghost"
                    title: row.texts.keep
                    onClicked: row.models.keep(row.model.id)
                }
                SmallButton {
                    objectName: "speechRemoveConfirm"
                    style: "destructive"
                    title: row.texts.remove
                    Accessible.name: title + " " + row.model.name
                    onClicked: row.models.remove(row.model.id)
                }
            }
        }
    }
}
