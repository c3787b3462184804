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

    ShaderEffect {
        objectName: "glassShadow"
        readonly property real reach: 54.5
        x: -reach
        y: -reach
        width: glass.width + 2 * reach
        height: glass.height + 2 * reach
        z: -1
        readonly property size size: Qt.size(width, height)
        readonly property vector4d place: glass.arguments[0]
        readonly property vector4d bg: glass.arguments[1]
        readonly property vector4d blue: glass.arguments[2]
        readonly property vector4d teal: glass.arguments[3]
        readonly property vector4d shape: glass.arguments[4]
        fragmentShader: "qrc:/Corvane/Design/shaders/viewGlassShadow.frag.qsb"
    }
    ShaderEffect {
        objectName: "glassBody"
        anchors.fill: parent
        readonly property size size: Qt.size(width, height)
        readonly property vector4d place: glass.arguments[0]
        readonly property vector4d bg: glass.arguments[1]
        readonly property vector4d blue: glass.arguments[2]
        readonly property vector4d teal: glass.arguments[3]
        readonly property vector4d shape: glass.arguments[4]
        fragmentShader: "qrc:/Corvane/Design/shaders/viewGlass.frag.qsb"
    }
}
