import QtQuick
import Corvane.Design
import Corvane.Mix
import Corvane.Timeline

// Listening to the mix: play and pause, what is heard (the recordings or Studio sound), and the
// whole mix as bars with the played part tinted and the time. It refreshes four times a second
// while it shows in an exposed window; only its own bindings read the refresh.
Rectangle {
    id: row
    objectName: "listenRow"
    property MixData mix
    readonly property var look: mix ? mix.listen : ({})
    readonly property var texts: mix ? mix.texts : ({})
    property var playhead: mix ? mix.playhead() : ({ played: 0, time: "" })

    implicitHeight: 32 + 24
    radius: 10
    color: Theme.colors.fillSubtle

    Timer {
        interval: 250
        repeat: true
        running: row.visible && row.mix !== null && row.Window.window !== null
                 && row.Window.window.visibility !== Window.Hidden && row.Window.window.visibility !== Window.Minimized
        onTriggered: if (row.mix) row.playhead = row.mix.playhead()
    }

    Rectangle {
        objectName: "listenPlay"
        id: play
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 32; height: 32
        radius: 16
        color: Theme.colors.cream
        Accessible.role: Accessible.Button
        Accessible.name: row.look.label || ""
        Accessible.onPressAction: if (row.mix) row.mix.togglePlay()
        IconView { anchors.centerIn: parent; icon: row.look.icon || ""; size: 12; color: Theme.colors.onCream; Accessible.ignored: true }
        TapHandler { onTapped: if (row.mix) row.mix.togglePlay() }
    }
    Column {
        id: titles
        anchors { left: play.right; leftMargin: 12; verticalCenter: parent.verticalCenter }
        spacing: 1
        StyledText { objectName: "listenTitle"; textStyle: "textHeadline"; text: row.look.title || ""; maximumLineCount: 1 }
        StyledText { textStyle: "textCaption"; color: Theme.colors.tertiaryLabelToken; text: row.texts.loudnessMatched || ""; maximumLineCount: 1 }
    }
    Waveform {
        id: picture
        objectName: "listenBars"
        // Drawn in a layer of its own, with a renderer of its own (see Waveform.hpp).
        layer.enabled: true
        anchors { left: titles.right; leftMargin: 12; right: time.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
        height: 22
        readonly property int count: Math.max(1, Math.floor((width + 2) * 0.25))
        samples: {
            if (!row.mix) return []
            void row.mix.readingSerial
            return row.mix.bars(count)
        }
        progress: row.playhead.played || 0
        tint: Theme.colors.accentToken
        rest: Theme.colors.quaternaryLabelToken
        amplitude: 22
        bar: 2
        gap: 2
        Accessible.ignored: true
    }
    StyledText {
        id: time
        objectName: "listenTime"
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        textStyle: "textMono"
        color: Theme.colors.secondaryLabelToken
        text: row.playhead.time || ""
    }
    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: "transparent"
        border.width: 0.5
        border.color: Theme.colors.glassStroke
    }
}
