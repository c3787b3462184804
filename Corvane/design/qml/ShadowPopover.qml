import QtQuick
import Corvane.Design

// The depth of popovers and floating overlays, placed behind a shape of `corner`.
Item {
    property real corner: 0
    anchors.fill: parent
    z: -1
    Accessible.ignored: true
    SoftShadow { corner: parent.corner; blur: 28; dy: 14; tint: Qt.rgba(0, 0, 0, 0.6) }
    SoftShadow { corner: parent.corner; blur: 2; dy: 1; tint: Qt.rgba(0, 0, 0, 0.4) }
}
