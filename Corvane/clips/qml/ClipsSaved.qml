import QtQuick
import Corvane.Design
import Corvane.Clips

// The last render's summary: where the videos were saved, with "Show in Files", and a note for
// each clip that could not be rendered.
Column {
    id: saved
    property ClipsData clips
    readonly property var look: clips ? clips.summary : ({})
    readonly property var notes: look.notes || []

    Rectangle {
        objectName: "savedRow"
        visible: (saved.look.row || "") !== ""
        width: saved.width
        height: visible ? Math.max(words.implicitHeight, reveal.implicitHeight) + 20 : 0
        color: Theme.colors.successSoft
        IconView {
            id: tick
            anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
            icon: "sf:checkmark.circle.fill"
            size: 13
            color: Theme.colors.success
            Accessible.ignored: true
        }
        StyledText {
            id: words
            anchors { left: tick.right; leftMargin: 10; right: reveal.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
            textStyle: "textBody"
            textFormat: Text.PlainText
            text: saved.look.row || ""
            color: Theme.colors.labelToken
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        ButtonView {
            id: reveal
            objectName: "showInFiles"
            anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
            title: saved.look.button || ""
            icon: "sf:folder"
            style: "secondary"
            size: "small"
            onClicked: saved.clips.revealSaved()
        }
    }
    Repeater {
        model: saved.notes
        delegate: Item {
            required property string modelData
            width: saved.width
            height: note.implicitHeight + 10
            ProblemNote {
                id: note
                x: 20
                y: 10
                width: parent.width - 40
                message: parent.modelData
            }
        }
    }
}
