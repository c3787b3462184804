import QtQuick
import QtQuick.Controls.Basic
import Corvane.Design
import Corvane.Navigation
import Corvane.Account
import Corvane.Settings

// "Transcription on this computer": the Whisper models in one card, a model taken from a chosen
// file or folder, and the folder they are kept in. Its model lives for the whole run, so a
// download goes on while the page is closed and shows again when it opens.
Column {
    id: section
    objectName: "speechSection"
    required property SpeechModelsData models
    readonly property var texts: models.texts
    spacing: 10

    Component.onCompleted: models.refresh()

    component SmallButton: ButtonView {
        style: "ghost"
        size: "small"
        opacity: enabled ? 1 : 0.5
    }

    FileChooser {
        id: modelFile
        objectName: "speechModelFileChooser"
        kind: "models"
        nameFilters: [section.texts.modelFiles]
        desk: Navigation.desk
        onChosen: (files) => section.models.importFrom(files)
    }
    FileChooser {
        id: modelFolder
        objectName: "speechModelFolderChooser"
        kind: "models"
        folders: true
        desk: Navigation.desk
        onChosen: (files) => section.models.importFrom(files)
    }

    Item {
        width: parent.width
        height: Math.max(header.implicitHeight, choose.implicitHeight)
        Column {
            id: header
            width: parent.width - choose.width - 10
            spacing: 3
            StyledText {
                width: parent.width
                textStyle: "textTitle"
                text: section.texts.title
            }
            StyledText {
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: "textBody"
                color: Theme.colors.secondaryLabelToken
                text: section.texts.explanation
            }
        }
        Row {
            id: choose
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            SmallButton {
                objectName: "speechChooseFile"
                title: section.texts.chooseFile
                icon: "sf:doc.text"
                enabled: !section.models.importing
                onClicked: if (enabled) modelFile.open()
            }
            SmallButton {
                objectName: "speechChooseFolder"
                title: section.texts.chooseFolder
                icon: "sf:folder"
                enabled: !section.models.importing
                onClicked: if (enabled) modelFolder.open()
            }
        }
    }
    // Recordings brought into an episode are heard at once, in the background, unless turned off.
    Row {
        id: hearOnImport
        objectName: "speechHearOnImport"
        spacing: 8
        Accessible.role: Accessible.CheckBox
        Accessible.name: section.texts.hearOnImport
        Accessible.checkable: true
        Accessible.checked: section.models.hearOnImport
        Accessible.onPressAction: section.models.hearOnImport = !section.models.hearOnImport
        Accessible.onToggleAction: section.models.hearOnImport = !section.models.hearOnImport
        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: section.models.hearOnImport ? "sf:checkmark.square.fill" : "sf:square"
            size: 14
            color: section.models.hearOnImport ? Theme.colors.accentToken : Theme.colors.tertiaryLabelToken
            Accessible.ignored: true
        }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textBody"
            text: section.texts.hearOnImport
            Accessible.ignored: true
        }
        TapHandler { onTapped: section.models.hearOnImport = !section.models.hearOnImport }
    }
    // With no model: the built-in recogniser still hears English, and why no model came.
    StatusLine {
        objectName: "speechStatus"
        visible: section.models.status !== ""
        width: parent.width
        icon: "sf:info.circle"
        tint: Theme.colors.accentToken
        color: Theme.colors.accentSoft
        message: section.models.status
    }
    Row {
        visible: section.models.importing
        spacing: 8
        BusyIndicator {
            width: 16; height: 16
            running: parent.visible
            anchors.verticalCenter: parent.verticalCenter
        }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textBody"
            color: Theme.colors.secondaryLabelToken
            text: section.texts.importing
        }
    }
    ProblemNote {
        objectName: "speechImportProblem"
        visible: section.models.problem !== ""
        message: section.models.problem
        width: Math.min(implicitWidth, parent.width)
    }
    Rectangle {
        objectName: "speechModelsCard"
        width: parent.width
        height: card.implicitHeight + 24
        radius: 14
        color: Theme.colors.fillSubtle
        border.width: 0.5
        border.color: Theme.colors.glassStroke
        Column {
            id: card
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 10
            Repeater {
                model: section.models.rows
                delegate: Column {
                    required property var modelData
                    required property int index
                    width: card.width
                    spacing: 10
                    Rectangle {
                        visible: index > 0
                        width: parent.width
                        height: 0.5
                        color: Theme.colors.separatorToken
                    }
                    SpeechModelRowView {
                        objectName: "speechModelRow"
                        width: parent.width
                        model: modelData
                        models: section.models
                    }
                }
            }
            Rectangle {
                width: parent.width
                height: 0.5
                color: Theme.colors.separatorToken
            }
            // Where the models are kept.
            Item {
                width: parent.width
                height: Math.max(where.implicitHeight, showFolder.implicitHeight)
                StyledText {
                    id: where
                    objectName: "speechFolder"
                    width: parent.width - showFolder.width - 12
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: "textCallout"
                    color: Theme.colors.tertiaryLabelToken
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    text: section.texts.keptIn + " " + section.models.folder
                }
                SmallButton {
                    id: showFolder
                    objectName: "speechShowFolder"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    title: section.texts.showFolder
                    icon: "sf:folder"
                    onClicked: section.models.showFolder()
                }
            }
        }
    }
}
