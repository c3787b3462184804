import QtQuick
import Corvane.Design
import Corvane.Mix

// The episode's music: its names and the one switch that ducks all of it under the voices.
MixCard {
    id: card
    objectName: "musicCard"
    property MixData mix
    readonly property var look: mix ? mix.music : ({})
    readonly property var texts: mix ? mix.texts : ({})
    padding: 0
    implicitHeight: 32 + 28

    Row {
        id: line
        anchors { left: parent.left; right: parent.right; leftMargin: 20; rightMargin: 20; verticalCenter: parent.verticalCenter }
        spacing: 12
        Rectangle {
            width: 32; height: 32
            radius: 10
            color: Theme.colors.fillSelected
            Accessible.ignored: true
            IconView { anchors.centerIn: parent; icon: "sf:music.note"; size: 13; color: Theme.colors.music }
        }
        Column {
            id: names
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, line.width - 32 - duck.implicitWidth - 32 - 3 * line.spacing)
            spacing: 2
            StyledText { textStyle: "textHeadline"; text: card.texts.music || "" }
            StyledText {
                objectName: "musicNames"
                width: parent.width
                textStyle: "textCaption"
                color: Theme.colors.tertiaryLabelToken
                text: card.look.names || ""
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        StyledText {
            id: duck
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textCallout"
            color: Theme.colors.secondaryLabelToken
            text: card.texts.duck || ""
            Accessible.ignored: true
        }
        MixSwitch {
            objectName: "duckSwitch"
            anchors.verticalCenter: parent.verticalCenter
            on: card.look.ducking || false
            fill: card.look.ducking ? "accentToken" : "surfaceHigh"
            name: card.texts.duck || ""
            onToggled: card.mix.toggleDucking()
        }
    }
}
