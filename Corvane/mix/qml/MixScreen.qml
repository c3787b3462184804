import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Mix

// The mix stage: the bar, the tuning banner, and two columns of cards: listening, the music and
// the processor chain on the left, the loudness and the finishing target on the right (under
// them where the room is too narrow for both). While it shows, the mix is kept measured.
// `covered` is how much of the screen's trailing edge the Producer panel lies over; the bar and
// the cards lay out in what is left of it.
Item {
    id: screen
    objectName: "mixScreen"
    property MixData mix
    property real covered: 0
    readonly property real room: Math.max(0, width - covered)
    readonly property bool stacked: room - 48 < 440 + 18 + 250

    Component.onCompleted: if (mix) mix.appear()
    Component.onDestruction: if (mix) mix.disappear()

    MixBar { id: bar; width: screen.room; mix: screen.mix }
    Rectangle { id: divider; y: bar.height; width: parent.width; height: 1; color: Theme.colors.separatorToken }
    MixBanner { id: banner; y: divider.y + divider.height; width: parent.width; mix: screen.mix }

    Flickable {
        id: cards
        anchors { left: parent.left; right: parent.right; top: banner.bottom; bottom: parent.bottom }
        clip: true
        contentWidth: width
        contentHeight: columns.height + 44
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Grid {
            id: columns
            x: 24
            y: 22
            columns: screen.stacked ? 1 : 2
            columnSpacing: 18
            rowSpacing: 12
            Column {
                id: left
                width: Math.max(0, screen.room - 48 - (screen.stacked ? 0 : 18 + 250))
                spacing: 10
                StudioSoundCard { width: left.width; mix: screen.mix }
                MusicCard { width: left.width; mix: screen.mix; visible: screen.mix ? screen.mix.hasMusic : false }
                ProcessorList { width: left.width; mix: screen.mix }
            }
            Column {
                width: 250
                spacing: 12
                LoudnessCard { width: 250; mix: screen.mix }
                FinishFor { width: 250; mix: screen.mix }
            }
        }
    }
}
