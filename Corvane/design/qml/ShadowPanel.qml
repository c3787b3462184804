import QtQuick
import Corvane.Design

// The depth of panels, placed behind a panel's shape of `corner` (filling the parent): a wide
// soft shadow and a thin edge under it, in the panel shadow colours.
Item {
    property real corner: 0
    anchors.fill: parent
    z: -1
    Accessible.ignored: true
    SoftShadow { corner: parent.corner; blur: 14; dy: 4; tint: Theme.colors.shadowPanel }
    SoftShadow { corner: parent.corner; blur: 1; dy: 0.5; tint: Theme.colors.shadowPanelEdge }
}
