import QtQuick
import QtQuick.Window
import Corvane.Design

// A view painted by an animated shader. `effect` describes it: {function, kind, image, pointer,
// graph, period, values}; `function` names a baked fragment shader of this module, `graph` (when
// given) a multi-pass graph (see ShaderGraphFill), `image` an image source handed to the shader
// (its sampler "image" in a single pass, texture 0 in a graph), loaded again when the
// appearance changes. The clock shows `still` while it does not
// run, advances `speed` effect seconds a second, at most `fps` frames a second; the fill renders
// at `resolution` of the display's density and reaches `pad` beyond its frame. It stops under
// reduced motion, while the computer saves power, while hidden, while less than half of it is
// shown in a scroll view and inside anything whose `shadersPaused` is true.
Item {
    id: fill
    property var effect: ({ function: "aurora", period: 1, values: [] })
    property real still: 0
    property real speed: 1
    property real fps: 60
    property real resolution: 1
    property real pad: 0
    readonly property bool follows: effect.pointer === true
    readonly property var values: effect.values || []
    readonly property string image: effect.image ? String(effect.image) : ""
    readonly property alias time: player.time
    readonly property alias playing: player.playing

    Accessible.ignored: true

    // The nth value as the shader's uniform: a plain number reaches it as the x of a vec4.
    function uniform(n) {
        const value = fill.values.length > n ? fill.values[n] : 0
        return typeof value === "number" ? Qt.vector4d(value, 0, 0, 0) : value
    }

    // The scroll view the fill lies in, if any: it stops while less than half of it is shown.
    property Item scroller: null
    property bool inView: true
    function findScroller() {
        for (let p = fill.parent; p; p = p.parent)
            if (p.contentY !== undefined && p.contentItem !== undefined && p.flicking !== undefined)
                return p
        return null
    }
    function measureView() {
        if (!fill.scroller) {
            fill.inView = true
            return
        }
        const r = fill.mapToItem(fill.scroller, 0, 0, fill.width, fill.height)
        fill.inView = player.halfShown(r, Qt.size(fill.scroller.width, fill.scroller.height))
    }
    Connections {
        target: fill.scroller
        function onContentXChanged() { fill.measureView() }
        function onContentYChanged() { fill.measureView() }
        function onWidthChanged() { fill.measureView() }
        function onHeightChanged() { fill.measureView() }
    }
    Component.onCompleted: {
        fill.scroller = fill.findScroller()
        fill.measureView()
    }

    function isCovered() {
        for (let p = fill.parent; p; p = p.parent)
            if (p.shadersPaused === true)
                return true
        return false
    }

    ShaderPlayer {
        id: player
        still: fill.still
        speed: fill.speed
        period: fill.effect.period > 0 ? fill.effect.period : 1
        fps: fill.fps
        pointer: fill.follows
        onScreen: fill.visible && fill.inView && fill.Window.window !== null && fill.Window.window.visible
        sceneActive: Qt.application.state === Qt.ApplicationActive || Qt.platform.os === "linux"
        reduceMotion: Motion.reduceMotion
        lowPower: PowerSaving.on
        size: Qt.size(reader.width, reader.height)
        Component.onCompleted: covered = fill.isCovered()
    }
    // Covering containers and the place in a scroll view are looked at again now and then, so a
    // fill resumes when uncovered or moved back into view.
    Timer {
        interval: 500
        repeat: true
        running: fill.visible
        onTriggered: {
            player.covered = fill.isCovered()
            fill.measureView()
        }
    }
    property real lastTick: -1

    FrameAnimation {
        running: player.playing
        onTriggered: {
            const now = Motion.monotonic()
            if (fill.lastTick < 0 || now - fill.lastTick >= player.minimumInterval - 0.001) {
                fill.lastTick = now
                player.tick(now)
            }
        }
    }

    // The single pass's image; images may differ by appearance, so it is not cached.
    Image {
        id: picture
        visible: false
        cache: false
        source: fill.effect.graph ? "" : fill.image
        Connections {
            target: Theme
            function onDarkChanged() {
                if (picture.source == "")
                    return
                picture.source = ""
                picture.source = Qt.binding(() => fill.effect.graph ? "" : fill.image)
            }
        }
    }

    Item {
        id: reader
        anchors.fill: parent
        anchors.margins: -fill.pad
        clip: true
        readonly property real s: Math.max(Screen.devicePixelRatio, 1)
        readonly property real r: Math.min(Math.max(fill.resolution, 0.25), 1)

        // Only a single-pass effect has a shader effect: one without a fragment shader would
        // fall back to Qt's default shader, which samples a "source" nobody gives it.
        Loader {
            active: !fill.effect.graph
            sourceComponent: ShaderEffect {
                readonly property real reducedW: Math.max(reader.r * reader.width, 1 / reader.s)
                readonly property real reducedH: Math.max(reader.r * reader.height, 1 / reader.s)
                width: Math.max(1, Math.ceil(reducedW * reader.s - 0.001)) / reader.s
                height: Math.max(1, Math.ceil(reducedH * reader.s - 0.001)) / reader.s
                transformOrigin: Item.TopLeft
                scale: 1 / reader.r
                readonly property vector4d bounds: Qt.vector4d(0, 0, reducedW, reducedH)
                readonly property vector4d clock: Qt.vector4d(player.time, 1 / (reader.s * reader.r), reader.r, fill.pad)
                readonly property var image: picture
                readonly property vector4d at: player.at
                // The trail, four marks to a matrix (see ShaderPlayer.markBlocks).
                readonly property matrix4x4 trail0: player.markBlocks[0]
                readonly property matrix4x4 trail1: player.markBlocks[1]
                readonly property matrix4x4 trail2: player.markBlocks[2]
                readonly property matrix4x4 trail3: player.markBlocks[3]
                readonly property matrix4x4 trail4: player.markBlocks[4]
                readonly property matrix4x4 trail5: player.markBlocks[5]
                readonly property matrix4x4 trail6: player.markBlocks[6]
                readonly property matrix4x4 trail7: player.markBlocks[7]
                readonly property var v0: fill.values.length > 0 ? fill.values[0] : 0
                readonly property var v1: fill.values.length > 1 ? fill.values[1] : 0
                readonly property var v2: fill.values.length > 2 ? fill.values[2] : 0
                readonly property var v3: fill.uniform(3)
                readonly property var v4: fill.uniform(4)
                readonly property var v5: fill.uniform(5)
                fragmentShader: "qrc:/Corvane/Design/shaders/" + fill.effect.function + ".frag.qsb"
            }
        }

        Loader {
            anchors.fill: parent
            active: !!fill.effect.graph
            sourceComponent: ShaderGraphFill {
                graph: fill.effect.graph
                values: fill.values
                time: player.time
                moving: fill.speed > 0 && player.playing
                period: fill.effect.period > 0 ? fill.effect.period : 1
                pad: fill.pad
                resolution: fill.resolution
                image: fill.image
                pointer: player.at
                trail: player.trail
            }
        }

        HoverHandler {
            enabled: fill.follows
            onPointChanged: if (hovered) player.hover(point.position, Motion.monotonic())
            onHoveredChanged: if (!hovered) player.leave()
        }
        DragHandler {
            enabled: fill.follows
            target: null
            dragThreshold: 0
            onCentroidChanged: if (active) player.drag(centroid.position, Motion.monotonic())
            onActiveChanged: if (!active) player.leave()
        }
    }
}
