import QtQuick
import Corvane.Design
import Corvane.Timeline

// Where the playhead is, with tenths of a second, as wide as the episode's length written the
// same way so the readout keeps its width while it counts. It counts at the display's rate while
// the player plays and keeps the last value when it stops.
Item {
    id: clock
    objectName: "transportClock"
    property QtObject player
    property real length: 0
    property int tenths: player ? TimelineTexts.tenths(player.restingPosition) : 0
    // The headline style in the monospaced family.
    readonly property font face: Qt.font({
        family: TypeScale.font("textMono").family,
        pixelSize: TypeScale.font("textHeadline").pixelSize,
        weight: TypeScale.font("textHeadline").weight
    })

    implicitWidth: widest.implicitWidth
    implicitHeight: widest.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: shown.text

    Text {
        id: widest
        font: clock.face
        text: TimelineTexts.preciseClock(clock.length)
        opacity: 0
        Accessible.ignored: true
    }
    Text {
        id: shown
        anchors.fill: parent
        horizontalAlignment: Text.AlignRight
        font: clock.face
        color: Theme.colors.labelToken
        text: TimelineTexts.tenthsClock(clock.tenths)
        Accessible.ignored: true
    }
    FrameAnimation {
        running: clock.player !== null && clock.player.isPlaying
        onTriggered: clock.tenths = TimelineTexts.tenths(clock.player.position())
    }
    Connections {
        target: clock.player
        function onRestingPositionChanged() { clock.tenths = TimelineTexts.tenths(clock.player.restingPosition) }
        function onIsPlayingChanged() { clock.tenths = TimelineTexts.tenths(clock.player.position()) }
    }
}
