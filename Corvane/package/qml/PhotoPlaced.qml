import QtQuick
import Corvane.Design
import Corvane.Package

// The note over the covers while the episode has a cut-out photo, with a way to take it off.
Rectangle {
    id: note
    objectName: "photoPlaced"
    property PackageData stage
    readonly property var texts: stage ? stage.texts : ({})
    implicitHeight: Math.max(36, words.implicitHeight, removeButton.implicitHeight) + 28
    radius: 14
    color: Theme.colors.successSoft
    antialiasing: true

    Rectangle {
        id: thumb
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 36; height: 36
        radius: 8
        clip: true
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.colors.coverMidnight }
            GradientStop { position: 1; color: Theme.colors.coverMidnightDeep }
        }
        Accessible.ignored: true
        PackagePicture {
            anchors { fill: parent; topMargin: 4 }
            image: note.stage ? note.stage.photo : undefined
        }
    }
    StyledText {
        id: words
        anchors { left: thumb.right; leftMargin: 10; right: removeButton.left; rightMargin: 10
                  verticalCenter: parent.verticalCenter }
        textStyle: "textBody"
        color: Theme.colors.labelToken
        wrapMode: Text.WordWrap
        text: note.texts.photoPlaced || ""
    }
    ButtonView {
        id: removeButton
        objectName: "removePhoto"
        anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
        title: note.texts.removePhoto || ""
        style: "ghost"
        size: "small"
        onClicked: note.stage.removePhoto()
    }
}
