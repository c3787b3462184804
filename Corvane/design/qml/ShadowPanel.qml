import QtQuick
import Corvane.Design

// The depth of panels, placed behind a panel's shape of `corner` (filling the parent): a wide
// soft shadow and a thin edge under it, in the panel shadow colours.
Item {
    id: panel
    property real corner: 0
    // Whether the shadows are drawn once into a texture and shown from it, drawn again only when
    // the panel's size or the appearance changes, not with every frame the window draws: for a
    // large panel that stays put, as the main panel does (drawn in software, its two shadows
    // took a fifth of every frame). The texture's frame is whole points wider than the wide
    // shadow's reach, so where the panel lies on whole pixels each texel lies on its pixel.
    property bool cached: false
    anchors.fill: parent
    z: -1
    Accessible.ignored: true

    Item {
        id: drawn
        readonly property real margin: Math.ceil(wide.margin)
        x: -margin
        y: -margin
        width: Math.ceil(panel.width) + 2 * margin
        height: Math.ceil(panel.height) + 2 * margin
        layer.enabled: panel.cached

        Item {
            x: drawn.margin
            y: drawn.margin
            width: panel.width
            height: panel.height
            SoftShadow { id: wide; corner: panel.corner; blur: 14; dy: 4; tint: Theme.colors.shadowPanel }
            SoftShadow { corner: panel.corner; blur: 1; dy: 0.5; tint: Theme.colors.shadowPanelEdge }
        }
    }
}
