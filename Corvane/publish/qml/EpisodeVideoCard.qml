import QtQuick
import Corvane.Design
import Corvane.Publish

// The whole-episode video: its preview tile, which plays 20 seconds of the episode when tapped,
// beside the title and the look chooser (cover and waveform, cover and captions, chapter titles).
Rectangle {
    id: card
    objectName: "episodeVideoCard"
    required property QtObject publish
    implicitHeight: Math.max(tile.height, side.implicitHeight) + 28
    radius: 20
    color: Theme.colors.surfaceRaised
    border.width: 0.5
    border.color: Theme.colors.separatorToken
    antialiasing: true

    VideoPreview {
        id: tile
        objectName: "videoPreview"
        x: 14
        y: 14
        width: 232
        height: 130
        publish: card.publish
        Accessible.role: Accessible.Button
        Accessible.name: card.publish.previewing ? card.publish.texts.stopPreview : card.publish.texts.playPreview
        Accessible.onPressAction: card.publish.pressPreview()

        Rectangle {
            anchors.centerIn: parent
            width: 30; height: 30
            radius: 15
            color: Theme.colors.scrimMid
            antialiasing: true
            IconView {
                anchors.centerIn: parent
                width: 11; height: 11
                icon: card.publish.previewing ? "sf:pause.fill" : "sf:play.fill"
                size: 11
                color: Theme.colors.cream
                Accessible.ignored: true
            }
        }
        TapHandler { onTapped: card.publish.pressPreview() }
    }
    Column {
        id: side
        x: tile.x + tile.width + 16
        y: 14
        width: card.width - x - 14
        spacing: 8
        Row {
            spacing: 8
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: "textTitle2"
                color: Theme.colors.labelToken
                text: card.publish.texts.episodeVideo
            }
            Tag {
                anchors.verticalCenter: parent.verticalCenter
                label: card.publish.texts.youtubeAndSpotify
                tone: "neutral"
            }
        }
        WrapStack {
            objectName: "lookChooser"
            width: side.width
            spacing: 6
            lineSpacing: 6
            Repeater {
                model: card.publish.texts.looks
                delegate: PlanChip {
                    required property string modelData
                    required property int index
                    label: modelData
                    padV: 5
                    padH: 12
                    selected: card.publish.videoCard.chosen === index
                    fill: Theme.colors.surfaceHigh
                    onClicked: card.publish.chooseLookAt(index)
                }
            }
        }
    }
}
