import QtQuick
import QtQuick.Window
import Corvane.Design

// The glass surface of floating panels and pills, placed as their background: the outline
// (rounded of `radius`, or a capsule) filled by the glass shader over the window light, and its
// shadow around it. `surface` is a colour set name for the body ("" is the bare glass);
// `lightSpace` is the item whose area is the window light (none: the glass's own area).
// Hidden from accessibility; the shadow never takes clicks.
Item {
    id: glass
    property real radius: 22
    property bool capsule: false
    property string surface
    property Item lightSpace: null
    // Whether the shadow and the body are drawn once into a texture and shown from it (see
    // below): for a large glass that stays put on whole pixels, as the side panel's does.
    property bool cached: false

    // Where the glass sits in the light, refreshed when it moves or the light changes size.
    property rect frameInLight: Qt.rect(0, 0, 1, 1)
    property var lightInOwn: null
    readonly property var arguments: Components.glassArguments(capsule ? -1 : radius, surface, Theme.dark,
                                                                 Screen.devicePixelRatio, lightInOwn, frameInLight,
                                                                 width, height)
    Accessible.ignored: true

    function measure() {
        if (!lightSpace) {
            lightInOwn = null
            return
        }
        const frame = glass.mapToItem(lightSpace, 0, 0, width, height)
        const light = lightSpace.mapToItem(glass, 0, 0, lightSpace.width, lightSpace.height)
        frameInLight = Qt.rect(frame.x, frame.y, frame.width, frame.height)
        lightInOwn = Qt.rect(light.x, light.y, light.width, light.height)
    }
    onXChanged: measure()
    onYChanged: measure()
    onWidthChanged: measure()
    onHeightChanged: measure()
    onLightSpaceChanged: measure()
    Component.onCompleted: measure()
    Connections {
        target: glass.lightSpace
        function onWidthChanged() { glass.measure() }
        function onHeightChanged() { glass.measure() }
    }

    // The shadow and the body, drawn in one pass. Cached, they are drawn into a texture of their
    // own and shown from it: drawn again only when what they show changes (the glass's place in
    // the light, size, shape or appearance), not with every frame the window draws. The texture's
    // frame is whole points wider than the shadow's reach, so where the glass lies on whole pixels
    // each texel lies on its pixel and the glass shows exactly what the shader drew. The window's
    // first frame draws them straight, which is sooner; the texture comes with the next.
    Item {
        id: drawn
        readonly property real reach: 54.5
        readonly property real margin: Math.ceil(reach)
        x: -margin
        y: -margin
        width: Math.ceil(glass.width) + 2 * margin
        height: Math.ceil(glass.height) + 2 * margin
        z: -1
        layer.enabled: glass.cached && glass.WindowFrames.firstShown

        ShaderEffect {
            objectName: "glassPass"
            readonly property real reach: drawn.reach
            x: drawn.margin - reach
            y: drawn.margin - reach
            width: glass.width + 2 * reach
            height: glass.height + 2 * reach
            readonly property size size: Qt.size(width, height)
            readonly property vector4d place: glass.arguments[0]
            readonly property vector4d bg: glass.arguments[1]
            readonly property vector4d blue: glass.arguments[2]
            readonly property vector4d teal: glass.arguments[3]
            readonly property vector4d shape: glass.arguments[4]
            fragmentShader: "qrc:/Corvane/Design/shaders/viewGlass.frag.qsb"
        }
    }
}
