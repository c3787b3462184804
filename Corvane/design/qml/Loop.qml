import QtQuick
import Corvane.Design

// Ambient motion while `active`: "pulse", "breathe", "spin", "shimmer", "float" or "wiggle",
// about `anchor`, a cycle every `period` seconds (undefined: the preset's own). The phase comes
// from the shared clock, so loops of one preset move in step. Under reduced motion only
// "shimmer" keeps running; a paused loop rests.
Item {
    id: loop
    property string preset: "pulse"
    property var period
    property bool active: true
    property point anchor: Qt.point(0.5, 0.5)
    default property alias content: holder.data
    readonly property bool paused: Motion.loopPaused(preset, active)
    property real time: 0
    readonly property var pose: Motion.loopPose(preset, paused ? 0 : time, period)

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    FrameAnimation {
        running: !loop.paused
        onTriggered: loop.time = Motion.clock()
    }

    Item {
        id: holder
        width: loop.width
        height: loop.height
        opacity: loop.pose.opacity
        transform: [
            Scale {
                origin.x: loop.anchor.x * holder.width
                origin.y: loop.anchor.y * holder.height
                xScale: loop.pose.scale
                yScale: loop.pose.scale
            },
            Rotation {
                origin.x: loop.anchor.x * holder.width
                origin.y: loop.anchor.y * holder.height
                angle: loop.pose.rotation
            },
            Translate { y: loop.pose.dy }
        ]
    }
}
