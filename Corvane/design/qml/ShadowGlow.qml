import QtQuick
import Corvane.Design

// A soft blue halo spreading evenly around a small accent of `corner`.
Item {
    property real corner: 0
    anchors.fill: parent
    z: -1
    Accessible.ignored: true
    SoftShadow { corner: parent.corner; blur: 24; tint: Qt.rgba(0.549, 0.706, 1.0, 0.256) }
}
