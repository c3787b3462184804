import QtQuick
import Corvane.Design

// One blurred shadow of a rounded shape of `corner` filling the parent: `blur` is the shadow's
// radius, (dx, dy) its offset. Draws outside its parent and takes no clicks.
ShaderEffect {
    id: shadow
    property real corner: 0
    property real blur: 0
    property real dx: 0
    property real dy: 0
    property color tint: "black"
    readonly property real margin: blur * 1.5 + Math.max(Math.abs(dx), Math.abs(dy)) + 2

    x: -margin
    y: -margin
    width: parent ? parent.width + 2 * margin : 0
    height: parent ? parent.height + 2 * margin : 0
    readonly property size size: Qt.size(width, height)
    readonly property vector4d box: Qt.vector4d(margin + dx, margin + dy, width - 2 * margin, height - 2 * margin)
    readonly property real sigma: blur / 2
    fragmentShader: "qrc:/Corvane/Design/shaders/shadow.frag.qsb"
}
