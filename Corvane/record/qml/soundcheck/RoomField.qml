import QtQuick
import Corvane.Design

// What the microphone hears, as a field of strands that stir more the livelier the phase
// (`level`: 0.03 at rest, 0.06 while the room is quiet, 0.2 while someone speaks, 0.1 for a
// measured room with hum or noise). It moves at 30 frames a second while shown and rests under
// reduced motion. One element for accessibility.
Rectangle {
    id: field
    objectName: "roomField"
    property real level: 0.03
    property real time: 2
    readonly property int strands: 72

    implicitWidth: 520
    implicitHeight: 96
    radius: 14
    color: Theme.colors.fieldDeep
    clip: true
    antialiasing: true
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTranslate("Corvane", "What the mic hears")

    Timer {
        interval: 33
        repeat: true
        running: field.visible && !Motion.reduceMotion
        onTriggered: field.time = Motion.clock() % 8
    }

    Repeater {
        model: field.strands
        delegate: Rectangle {
            required property int index
            readonly property real x0: (index + 0.5) / field.strands
            // Quieter at both ends, a slow swell and a quicker ripple over it.
            readonly property real envelope: Math.sin(Math.PI * x0)
            readonly property real swell: 0.55 + 0.45 * Math.sin(index * 0.23 + field.time * Math.PI / 2)
            readonly property real ripple: 0.6 + 0.4 * Math.sin(index * 0.71 - field.time * Math.PI * 1.5)
            readonly property real reach: Math.min(1, field.level * 4.5) * envelope * swell * ripple
            x: x0 * field.width - width / 2
            width: 3
            height: 4 + (field.height - 16) * reach
            y: (field.height - height) / 2
            radius: 1.5
            color: reach > 0.45 ? Theme.colors.fieldHot : Theme.colors.fieldStrand
            opacity: 0.45 + 0.55 * Math.min(1, reach * 2)
        }
    }
}
