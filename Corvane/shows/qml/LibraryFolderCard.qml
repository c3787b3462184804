import QtQuick
import Corvane.Design
import Corvane.Navigation
import Corvane.Shows

// The card in place of the first show's where the library folder can't be opened: it says so
// and offers to choose another folder for the shows and episodes.
Item {
    id: card
    objectName: "libraryFolderCard"
    required property LibraryFolderData model

    Rectangle {
        anchors.fill: parent
        radius: 22
        color: Qt.rgba(Theme.colors.surface.r, Theme.colors.surface.g, Theme.colors.surface.b, 0.78)
        border.width: 0.5
        border.color: Theme.colors.glassStroke
    }

    Enter {
        anchors.fill: parent
        preset: "fadeUp"
        delay: 0.18

        Column {
            id: column
            anchors { fill: parent; topMargin: 40; bottomMargin: 40; leftMargin: 48; rightMargin: 48 }

            Item { width: 1; height: Math.max(0, (column.height - body.height) / 2) }

            Column {
                id: body
                width: parent.width
                spacing: 12

                IconView {
                    icon: "sf:exclamationmark.triangle"
                    size: 28
                    color: Theme.colors.secondaryLabelToken
                    Accessible.ignored: true
                }
                StyledText {
                    objectName: "folderTitle"
                    width: parent.width
                    textStyle: "textLargeTitle"
                    wrapMode: Text.WordWrap
                    text: card.model.texts.title
                }
                StyledText {
                    width: parent.width
                    textStyle: "textBody"
                    color: Theme.colors.secondaryLabelToken
                    wrapMode: Text.WordWrap
                    text: card.model.texts.lead
                }
                StyledText {
                    objectName: "folderProblem"
                    width: parent.width
                    visible: text !== ""
                    textStyle: "textCallout"
                    color: Theme.colors.destructive
                    wrapMode: Text.WordWrap
                    text: card.model.problem
                }
                Item { width: 1; height: 8 }
                ButtonView {
                    objectName: "chooseFolder"
                    title: card.model.texts.choose
                    icon: "sf:folder"
                    style: "primary"
                    size: "large"
                    onClicked: chooser.open()
                }
            }
        }
    }

    FileChooser {
        id: chooser
        kind: "library"
        folders: true
        desk: Navigation.desk
        onChosen: files => card.model.choose(files)
    }
}
