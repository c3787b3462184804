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
    // shadow's reach, so where the panel lies on whole pixels each texel lies on its pixel. The
    // window's first frame draws them straight, which is sooner; the textures come with the next.
    property bool cached: false
    anchors.fill: parent
    z: -1
    Accessible.ignored: true

    // Whether the panel's own surface is opaque and covers its inside: the shadows beneath that,
    // which are never seen, are then not drawn. Drawn in software, they are shaded pixel by pixel
    // however little shows, and under a page-sized panel that was a fifth of the window's first
    // frame.
    property bool opaque: false

    // The two shadows as they lie in the frame `drawn`, seen only through `area` of it where
    // `clips` (a clip on whole points, so neighbouring areas meet without a gap or an overlap).
    component Shadows: Item {
        property rect area: Qt.rect(0, 0, drawn.width, drawn.height)
        property bool clips: false
        readonly property real margin: wide.margin
        x: area.x
        y: area.y
        width: area.width
        height: area.height
        clip: clips
        // A band drawn into a texture of its own, so that the frames after show only the bands,
        // not a texture of the whole panel that is empty inside.
        layer.enabled: clips && panel.cached && panel.WindowFrames.firstShown
        Item {
            x: drawn.margin - parent.area.x
            y: drawn.margin - parent.area.y
            width: panel.width
            height: panel.height
            SoftShadow { id: wide; corner: panel.corner; blur: 14; dy: 4; tint: Theme.colors.shadowPanel }
            SoftShadow { corner: panel.corner; blur: 1; dy: 0.5; tint: Theme.colors.shadowPanelEdge }
        }
    }

    Item {
        id: drawn
        readonly property real margin: Math.ceil(whole.margin)
        x: -margin
        y: -margin
        width: Math.ceil(panel.width) + 2 * margin
        height: Math.ceil(panel.height) + 2 * margin
        layer.enabled: panel.cached && panel.WindowFrames.firstShown && !hollow

        // The inside left out, on whole points: clear of the rounded corners and of the surface's
        // softened edge.
        readonly property real inset: Math.ceil(panel.corner) + 2
        readonly property real holeLeft: margin + inset
        readonly property real holeTop: margin + inset
        readonly property real holeRight: Math.floor(margin + panel.width - inset)
        readonly property real holeBottom: Math.floor(margin + panel.height - inset)
        readonly property bool hollow: panel.opaque && holeRight > holeLeft && holeBottom > holeTop

        Shadows { id: whole; visible: !drawn.hollow }
        // Around the inside: the rows above and below it, and the columns beside it between them.
        Shadows {
            visible: drawn.hollow
            clips: true
            area: Qt.rect(0, 0, drawn.width, drawn.holeTop)
        }
        Shadows {
            visible: drawn.hollow
            clips: true
            area: Qt.rect(0, drawn.holeBottom, drawn.width, drawn.height - drawn.holeBottom)
        }
        Shadows {
            visible: drawn.hollow
            clips: true
            area: Qt.rect(0, drawn.holeTop, drawn.holeLeft, drawn.holeBottom - drawn.holeTop)
        }
        Shadows {
            visible: drawn.hollow
            clips: true
            area: Qt.rect(drawn.holeRight, drawn.holeTop, drawn.width - drawn.holeRight, drawn.holeBottom - drawn.holeTop)
        }
    }
}
