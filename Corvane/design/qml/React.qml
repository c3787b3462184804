import QtQuick
import Corvane.Design

// A short reaction each time `value` changes (not when first shown, not for an equal value):
// "bounce", "pop", "shake", "wiggle" or "spin" about `anchor` (a unit point of the view). Frames
// run only while a reaction does; under reduced motion the view keeps still.
Item {
    id: react
    property string preset: "bounce"
    property var value
    property point anchor: Qt.point(0.5, 0.5)
    default property alias content: holder.data
    property real started: -1
    readonly property bool reacting: started >= 0
    property var pose: ({ scale: 1, rotation: 0, dx: 0 })

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    property var seen
    property bool shown: false
    onValueChanged: {
        if (shown && value !== seen)
            started = Motion.monotonic()
        seen = value
    }
    Component.onCompleted: { seen = value; shown = true }

    // A later change restarts the wait.
    Timer {
        id: wait
        interval: Motion.reactRunning() * 1000
        onTriggered: { react.started = -1; react.pose = { scale: 1, rotation: 0, dx: 0 } }
    }
    onStartedChanged: if (reacting) wait.restart()
    FrameAnimation {
        running: react.reacting
        onTriggered: react.pose = Motion.reactPose(react.preset, Motion.monotonic() - react.started)
    }

    Item {
        id: holder
        width: react.width
        height: react.height
        transform: [
            Scale {
                origin.x: react.anchor.x * holder.width
                origin.y: react.anchor.y * holder.height
                xScale: react.pose.scale
                yScale: react.pose.scale
            },
            Rotation {
                origin.x: react.anchor.x * holder.width
                origin.y: react.anchor.y * holder.height
                angle: react.pose.rotation
            },
            Translate { x: react.pose.dx }
        ]
    }
}
