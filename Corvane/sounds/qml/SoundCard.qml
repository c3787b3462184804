import QtQuick
import Corvane.Design
import Corvane.Sounds

// One sound offered for the timeline: the listen button, the title and the line under it, and the
// sound's bars with the listening progress over them. A tap anywhere but the listen button places
// it. `offer` is one of the picker's offers as the edit model reads it; `edit` the edit model.
Item {
    id: card
    objectName: "soundCard"
    property var offer: ({})
    property QtObject edit
    readonly property bool playing: offer.playing || false
    // How far the listening has got: read afresh at most every 1/30 s while it plays.
    property real progress: 1

    implicitWidth: 168
    implicitHeight: column.implicitHeight + 20
    width: 168
    height: implicitHeight

    Accessible.role: Accessible.Button
    Accessible.name: offer.label || ""
    Accessible.onPressAction: card.place()

    function place() { if (card.edit) card.edit.placeOffer(card.offer.id) }
    function listen() { if (card.edit) card.edit.listen(card.offer.id) }

    Timer {
        interval: 33
        repeat: true
        running: card.playing
        triggeredOnStart: true
        onTriggered: card.progress = card.edit ? card.edit.progressOf(card.offer.id) : 1
        onRunningChanged: if (!running) card.progress = 1
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Theme.colors.surfaceHigh
        antialiasing: true
    }
    TapHandler { onTapped: card.place() }

    Column {
        id: column
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 8
        Row {
            spacing: 8
            width: parent.width
            Item {
                id: listen
                objectName: "listen"
                width: 24
                height: 24
                anchors.verticalCenter: parent.verticalCenter
                Accessible.role: Accessible.Button
                Accessible.name: card.offer.listenAction || ""
                Accessible.description: card.offer.title || ""
                Accessible.onPressAction: card.listen()
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: Theme.colors.fillSubtle
                    antialiasing: true
                }
                IconView {
                    anchors.centerIn: parent
                    width: 9
                    height: 9
                    icon: card.offer.icon || "sf:play.fill"
                    size: 9
                    color: Theme.colors.labelToken
                    Accessible.ignored: true
                }
                TapHandler { onTapped: card.listen() }
            }
            Column {
                spacing: 1
                width: parent.width - 32
                anchors.verticalCenter: parent.verticalCenter
                StyledText {
                    width: parent.width
                    textStyle: "textCallout"
                    color: Theme.colors.labelToken
                    text: card.offer.title || ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.ignored: true
                }
                StyledText {
                    width: parent.width
                    textStyle: "textCaption"
                    color: Theme.colors.tertiaryLabelToken
                    text: card.offer.detail || ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.ignored: true
                }
            }
        }
        SoundBars {
            objectName: "soundBars"
            bars: card.offer.bars || []
            progress: card.progress
            tint: Theme.colors.accentToken
            rest: Theme.colors.quaternaryLabelToken
            amplitude: 18
            barWidth: 2
            gap: 2
            width: implicitWidth
            height: implicitHeight
        }
    }
}
