import QtQuick
import Corvane.Design
import Corvane.Clips

// The clip being set up: a play tile that previews it in the episode's player, its title, its
// length and start (or that it plays), and the words it starts and ends on.
Column {
    id: selected
    property ClipsData clips
    property var look: ({})
    readonly property var texts: clips ? clips.texts : ({})
    spacing: 8

    StyledText {
        width: selected.width
        textStyle: "textMicro"
        text: selected.texts.selectedHeading || ""
        color: Theme.colors.tertiaryLabelToken
        wrapMode: Text.WordWrap
    }
    Row {
        spacing: 10
        Rectangle {
            id: tile
            objectName: "playTile"
            width: 72
            height: 128
            radius: 10
            antialiasing: true
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.colors.showArtLight }
                GradientStop { position: 1; color: Theme.colors.showArtDeep }
            }
            border.width: 1
            border.color: Theme.colors.separatorStrong
            Accessible.role: Accessible.Button
            Accessible.name: selected.texts.playSelected || ""
            Accessible.onPressAction: selected.clips.togglePlay()
            Rectangle {
                anchors.centerIn: parent
                width: 30
                height: 30
                radius: 15
                antialiasing: true
                color: Theme.colors.cream
                IconView {
                    anchors.centerIn: parent
                    icon: selected.look.playing ? "sf:pause.fill" : "sf:play.fill"
                    size: 11
                    color: Theme.colors.onCream
                    Accessible.ignored: true
                }
            }
            TapHandler { onTapped: selected.clips.togglePlay() }
        }
        Column {
            width: selected.width - tile.width - 10
            spacing: 4
            StyledText {
                width: parent.width
                textStyle: "textHeadline"
                text: selected.look.title || ""
                color: Theme.colors.labelToken
                wrapMode: Text.WordWrap
            }
            StyledText {
                objectName: "clipStatus"
                width: parent.width
                textStyle: "textCaption"
                text: selected.look.status || ""
                color: Theme.colors[selected.look.playing ? "accentToken" : "secondaryLabelToken"]
            }
            StyledText {
                width: parent.width
                textStyle: "textCaption"
                text: selected.look.starts || ""
                color: Theme.colors.tertiaryLabelToken
                wrapMode: Text.WordWrap
            }
            StyledText {
                width: parent.width
                textStyle: "textCaption"
                text: selected.look.ends || ""
                color: Theme.colors.tertiaryLabelToken
                wrapMode: Text.WordWrap
            }
        }
    }
}
