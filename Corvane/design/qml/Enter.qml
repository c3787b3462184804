import QtQuick
import Corvane.Design

// An entrance played once when the view comes on screen: holds its content posed by `preset`
// ("fade", "fadeUp", "fadeDown", "scale", "pop", "blur", "fromBottom", "fromTop", "fromLeading",
// "fromTrailing") and releases it after `delay` seconds along the preset's springs. Keeps its
// content's layout size; under reduced motion it only fades.
Item {
    id: enter
    property string preset: "fade"
    property real delay: 0
    default property alias content: holder.data
    // 1 while posed, 0 when released; driven along the springs.
    property real moved: 1
    property real faded: 1
    readonly property var posed: Motion.enterPose(preset, true, true, width, height)

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        width: enter.width
        height: enter.height
        opacity: 1 + (enter.posed.opacity - 1) * enter.faded
        transform: [
            Scale {
                origin.x: holder.width / 2
                origin.y: holder.height / 2
                xScale: 1 + (enter.posed.scale - 1) * enter.moved
                yScale: xScale
            },
            Translate { x: enter.posed.dx * enter.moved; y: enter.posed.dy * enter.moved }
        ]
        readonly property real blurRadius: enter.posed.blur * enter.moved
        layer.enabled: blurRadius > 0.05
        layer.effect: ShaderEffect {
            property variant source
            readonly property size size: Qt.size(holder.width, holder.height)
            readonly property real radius: holder.blurRadius
            fragmentShader: "qrc:/Corvane/Design/shaders/blur.frag.qsb"
        }
    }

    property real startedAt: -1
    // Released once, when first on screen; it stays released while the view keeps its identity.
    Timer {
        interval: Math.max(0, enter.delay * 1000)
        running: enter.visible && enter.startedAt < 0
        onTriggered: { enter.startedAt = Motion.monotonic(); clock.running = true }
    }
    FrameAnimation {
        id: clock
        running: false
        onTriggered: {
            const t = Motion.monotonic() - enter.startedAt
            enter.moved = 1 - Motion.enterProgress(enter.preset, "move", t)
            enter.faded = 1 - Motion.enterProgress(enter.preset, "fade", t)
            if (Motion.enterSettled(enter.preset, t)) {
                enter.moved = 0
                enter.faded = 0
                running = false
            }
        }
    }
}
