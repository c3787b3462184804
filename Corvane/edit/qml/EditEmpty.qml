import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Navigation
import Corvane.Edit

// The edit stage while the episode has no audio: it says so and offers the studio or importing
// recordings into this episode, several in one pass (each person's on a track of their own).
Item {
    id: empty
    objectName: "editEmpty"
    property EditData edit
    property Desk desk
    readonly property var texts: edit ? edit.texts : ({})
    signal record()

    // Recordings, audio or video.
    FileChooser {
        id: chooser
        objectName: "recordingChooser"
        kind: "recordings"
        several: true
        nameFilters: [empty.texts.soundFiles || ""]
        desk: empty.desk
        onChosen: (files) => { if (empty.edit) empty.edit.importRecording(files) }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 14
        Item { Layout.fillHeight: true }
        IconView {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 34
            Layout.preferredHeight: 34
            icon: "sf:waveform.badge.plus"
            size: 34
            weight: Font.Light
            color: Theme.colors.tertiaryLabelToken
            Accessible.ignored: true
        }
        StyledText {
            objectName: "emptyTitle"
            Layout.alignment: Qt.AlignHCenter
            textStyle: "textTitle"
            color: Theme.colors.labelToken
            text: empty.texts.emptyTitle || ""
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        StyledText {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 360
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textStyle: "textBody"
            color: Theme.colors.secondaryLabelToken
            text: empty.texts.emptyDetail || ""
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            ButtonView {
                objectName: "openStudio"
                title: empty.texts.openStudio || ""
                icon: "sf:mic.fill"
                style: "primary"
                size: "regular"
                onClicked: empty.record()
            }
            ButtonView {
                objectName: "importRecording"
                title: empty.texts.importRecording || ""
                icon: "sf:square.and.arrow.down"
                style: "secondary"
                size: "regular"
                onClicked: chooser.open()
            }
        }
        Item { Layout.fillHeight: true }
    }
}
