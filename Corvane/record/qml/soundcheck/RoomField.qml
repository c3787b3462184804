import QtQuick
import Corvane.Design

// What the microphone hears, as the design's voice field: strands that stir more the livelier
// the phase (`level`: 0.03 at rest, 0.06 while the room is quiet, 0.2 while someone speaks, 0.1
// for a measured room with hum or noise), over a clear rounded rectangle. Its time wraps every 8
// seconds at 30 frames a second while shown and rests at 2 under reduced motion. One element for
// accessibility.
Rectangle {
    id: field
    objectName: "roomField"
    property real level: 0.03

    implicitWidth: 520
    implicitHeight: 96
    radius: 14
    color: "transparent"
    antialiasing: true
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTranslate("Corvane", "What the mic hears")

    ShaderFill {
        objectName: "roomFieldFill"
        anchors.fill: parent
        still: 2
        speed: 1
        fps: 30
        resolution: 1
        pad: 0
        effect: ({ function: "designVoiceField", kind: "paint", period: 8,
                   values: [Theme.colors.fieldDeep, Theme.colors.fieldStrand, Theme.colors.fieldHot, 12, field.level, 0.5] })
    }
}
