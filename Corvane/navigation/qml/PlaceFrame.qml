import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Navigation

// The frame of every page but the full-window onboarding: the toolbar row (the page's own items,
// then the palette button and the Producer toggle) over the split of the main panel and, while
// it is open, the Producer panel.
Item {
    id: frame
    objectName: "placeFrame"
    // The page's leading toolbar items and its main view.
    default property alias content: main.data
    property alias toolbar: leading.data
    readonly property bool producerOpen: Navigation.producer.isOpen
    // How much of the main panel's trailing edge the Producer panel covers while it lies over the
    // page (none while it has a column of its own, or is closed).
    readonly property real covered: producerOpen && !split.columned ? producerArea.width : 0
    // Where the desktop puts the window's own buttons on the right, they stand over the
    // toolbar's trailing end: the toolbar stops 8 points short of them. The frame's right edge is
    // the shell's 8 points from the window's, and the row has 6 of its own.
    readonly property var windowButtons: Navigation.windowButtons
    readonly property real buttonsRoom: windowButtons.right ? Math.max(0, windowButtons.studioReach + 8 - 8 - 6) : 0

    RowLayout {
        id: toolbarRow
        objectName: "toolbarRow"
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 6; rightMargin: 6 + frame.buttonsRoom }
        height: 44
        spacing: 6
        RowLayout {
            id: leading
            Layout.fillWidth: true
            spacing: 6
        }
        PaletteButton {
            compact: leading.implicitWidth + fullWidth + producerToggle.implicitWidth + 2 * toolbarRow.spacing > toolbarRow.width
        }
        IconButton {
            id: producerToggle
            objectName: "producerToggle"
            icon: "sf:sidebar.right"
            label: Navigation.producerLabel
            selected: frame.producerOpen
            onClicked: Navigation.producer.toggle()
        }
    }

    ProducerSplitLayout {
        id: split
        objectName: "producerSplit"
        anchors { left: parent.left; right: parent.right; top: toolbarRow.bottom; topMargin: 8; bottom: parent.bottom }

        // The main panel: its surface with the panel shadow behind, the content clipped to it
        // and a hairline border over it.
        Item {
            id: mainPanel
            objectName: "mainPanel"
            ShadowPanel {
                objectName: "mainPanelShadow"
                corner: 22
                cached: true
                // The surface above covers it.
                opaque: true
            }
            Rectangle {
                anchors.fill: parent
                radius: 22
                color: Theme.colors.surface
                clip: true
                // The same surface again, square, clear of the corners: unlike the rounded one
                // (blended for its smooth edge), it is drawn as opaque, before everything blended,
                // and what lies beneath it (the window light's glows, the panel's shadows, the
                // rounded surface's own inside) is then not drawn there. Drawn in software, that
                // was a tenth of the window's first frame.
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: parent.radius
                    color: Theme.colors.surface
                }
                Item {
                    id: main
                    anchors.fill: parent
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 22
                color: "transparent"
                border.width: 0.5
                border.color: Theme.colors.separatorToken
            }
        }
        ProducerArea {
            id: producerArea
            visible: frame.producerOpen
            over: !split.columned
            // Moves in from the trailing edge with a fade, on the panel's spring.
            opacity: frame.producerOpen ? 1 : 0
            transform: Translate { x: producerArea.opacity < 1 ? (1 - producerArea.opacity) * 60 : 0 }
            Behavior on opacity { SpringMotion { response: 0.25; dampingFraction: 1 } }
        }
    }
}
