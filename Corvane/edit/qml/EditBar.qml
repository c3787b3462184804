import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Edit

// The edit stage's top row: how long the episode is and what the cuts removed, the transcript's
// cleanup buttons while it has words, a note while files are brought in, and "Mix the sound".
// Where one row of 44 points has no room for both ends (a narrow page beside the Producer), the
// Studio sound switch and "Mix the sound" stand in a second row, so that neither covers the other.
Item {
    id: bar
    objectName: "editBar"
    property EditData edit
    // The mix stage's model: the Studio sound switch shows while the episode has audio.
    property QtObject mixing
    readonly property var look: edit ? edit.bar : ({})
    readonly property var texts: edit ? edit.texts : ({})
    signal mix()
    readonly property bool oneRow: leading.implicitWidth + trailing.implicitWidth + 40 + 12 <= width
    implicitHeight: oneRow ? 44 : 80

    Row {
        id: leading
        x: 20
        y: (44 - height) / 2
        spacing: 6
        Tag {
            objectName: "lengthTag"
            anchors.verticalCenter: parent.verticalCenter
            label: bar.look.length || ""
            icon: bar.look.lengthIcon || "sf:clock"
            tone: bar.look.lengthTone || "neutral"
        }
        // The transcript's cleanup, while it has words.
        Row {
            visible: bar.look.words || false
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            ButtonView {
                objectName: "undoCuts"
                visible: (bar.look.undoCuts || "") !== ""
                title: bar.look.undoCuts || ""
                icon: "sf:arrow.uturn.backward"
                style: "ghost"
                size: "small"
                onClicked: bar.edit.restoreMarked()
            }
            Item { width: 6; height: 1 }
            ButtonView {
                objectName: "removeMarked"
                visible: (bar.look.removeMarked || "") !== ""
                title: bar.look.removeMarked || ""
                icon: "sf:text.badge.minus"
                style: "ghost"
                size: "small"
                onClicked: bar.edit.removeMarked()
            }
            ButtonView {
                objectName: "showCuts"
                title: bar.look.cutsToggle || ""
                icon: "sf:eye"
                style: "ghost"
                size: "small"
                onClicked: bar.edit.toggleShowCuts()
            }
        }
        Row {
            visible: bar.look.bringing || false
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Item { width: 0; height: 1 }
            BusyIndicator {
                anchors.verticalCenter: parent.verticalCenter
                width: 14; height: 14
                running: parent.visible
            }
            StyledText {
                objectName: "bringingIn"
                anchors.verticalCenter: parent.verticalCenter
                textStyle: "textCaption"
                color: Theme.colors.secondaryLabelToken
                text: bar.texts.bringingIn || ""
            }
        }
    }

    Row {
        id: trailing
        x: bar.width - 20 - width
        y: (bar.oneRow ? 0 : 36) + (44 - height) / 2
        spacing: 10
        Loader {
            objectName: "studioSoundPlace"
            anchors.verticalCenter: parent.verticalCenter
            active: bar.mixing !== null && bar.edit !== null && (bar.edit.screen.hasAudio || false)
            source: "qrc:/Corvane/Mix/qml/StudioSoundSwitch.qml"
            onLoaded: item.mix = Qt.binding(() => bar.mixing)
        }
        ButtonView {
            objectName: "mixTheSound"
            anchors.verticalCenter: parent.verticalCenter
            title: bar.texts.mix || ""
            icon: "sf:arrow.right"
            style: "primary"
            size: "small"
            onClicked: bar.mix()
        }
    }
}
