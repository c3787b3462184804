import QtQuick
import QtQuick.Shapes
import QtQuick.Window
import Corvane.Design

// The window's background: the base colour lit by two soft glows, blue from the top-leading
// corner and teal from the bottom-trailing one, anchored to those corners at every size.
Item {
    id: light
    objectName: "windowLight"
    // Whether it is drawn once into a texture and shown from it, drawn again only when the
    // window's size or the appearance changes: drawn in software with every frame, the glows'
    // two window-wide gradients took two fifths of each. The window's first frame draws it
    // straight, which is sooner; the texture is made with the next.
    property bool cached: true
    layer.enabled: cached && WindowFrames.firstShown
    // The light has no edge or detail, so its texture holds a quarter of the window's pixels
    // each way and is shown smoothly stretched: the same to within two levels of a colour, where
    // a texture of every pixel (and its depth buffer) held 12 MB of a 1512 by 982 window.
    layer.textureSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio / 4),
                               Math.ceil(height * Screen.devicePixelRatio / 4))
    layer.smooth: true
    // Whether each glow is drawn over the square its reach covers within the window rather than
    // over the whole window: beyond its reach a glow is wholly transparent and changes no pixel,
    // and its window-wide gradient took a third of the window's first frame.
    property bool bounded: true

    // The base colour, in the texture; drawn straight, the window's own colour (the same) shows
    // beneath the glows instead.
    Rectangle {
        anchors.fill: parent
        color: Theme.colors.bg
        visible: light.layer.enabled
    }
    component Glow: Shape {
        id: glow
        property real cx
        property real cy
        property real reach
        property color tint
        anchors.fill: parent
        // The part of the window the glow is drawn over.
        readonly property real fromX: light.bounded ? Math.max(0, cx - reach) : 0
        readonly property real fromY: light.bounded ? Math.max(0, cy - reach) : 0
        readonly property real toX: light.bounded ? Math.min(light.width, cx + reach) : light.width
        readonly property real toY: light.bounded ? Math.min(light.height, cy + reach) : light.height
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: glow.cx; centerY: glow.cy; centerRadius: glow.reach
                focalX: glow.cx; focalY: glow.cy; focalRadius: 0
                GradientStop { position: 0; color: glow.tint }
                GradientStop { position: 1; color: Qt.rgba(glow.tint.r, glow.tint.g, glow.tint.b, 0) }
            }
            startX: glow.fromX; startY: glow.fromY
            PathLine { x: glow.toX; y: glow.fromY }
            PathLine { x: glow.toX; y: glow.toY }
            PathLine { x: glow.fromX; y: glow.toY }
            PathLine { x: glow.fromX; y: glow.fromY }
        }
    }
    Glow {
        objectName: "blueGlow"
        opacity: 0.85
        cx: 0; cy: 0; reach: 820
        tint: Theme.colors.ambientBlue
    }
    Glow {
        objectName: "tealGlow"
        opacity: 0.8
        cx: light.width; cy: light.height; reach: 760
        tint: Theme.colors.ambientTeal
    }
}
