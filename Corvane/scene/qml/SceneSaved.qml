import QtQuick
import Corvane.Design
import Corvane.Scene

// The made video: where it was saved and how large it is, with "Show in Files"; or, when making
// failed, the note that says so.
Item {
    id: saved
    objectName: "sceneSaved"
    property SceneData scene
    readonly property var texts: scene ? scene.texts : ({})
    readonly property bool hasFile: scene ? scene.hasSaved : false
    implicitHeight: hasFile ? row.height : (note.visible ? note.height + 10 : 0)
    height: implicitHeight

    Rectangle {
        id: row
        visible: saved.hasFile
        width: saved.width
        height: Math.max(words.implicitHeight, show.implicitHeight) + 20
        color: Theme.colors.successSoft
        IconView {
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            width: 13; height: 13
            icon: "sf:checkmark.circle.fill"
            size: 13
            color: Theme.colors.success
            Accessible.ignored: true
        }
        StyledText {
            id: words
            objectName: "savedText"
            x: 43
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 43 - 30 - show.width
            maximumLineCount: 2
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            textStyle: "textBody"
            color: Theme.colors.labelToken
            text: saved.scene ? saved.scene.savedText : ""
        }
        ButtonView {
            id: show
            objectName: "showSaved"
            anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
            title: saved.scene ? saved.scene.showSavedTitle : ""
            icon: "sf:folder"
            style: "secondary"
            size: "small"
            onClicked: saved.scene.showInFileManager()
        }
    }
    ProblemNote {
        id: note
        objectName: "makeFailed"
        x: 20
        y: 10
        visible: !saved.hasFile && saved.scene && saved.scene.making === 3
        message: saved.texts.makeFailed || ""
    }
}
