import QtQuick
import QtQuick.Shapes
import Corvane.Design
import Corvane.Shows

// The square cover of a show or one of its episodes: the palette's gradient, optional artwork
// behind everything, an optional photo standing in the lower right corner, and the words.
// Every measure is a fraction of the side.
Item {
    id: cover
    property string title
    property string show
    property string number
    property string palette: "midnight"
    property int font: 0
    property real size: 200
    property url photo
    property url artwork
    property bool rounded: true
    property var bars: []

    readonly property ShowCoverLook look: ShowCoverLook {
        size: cover.size
        palette: cover.palette
        artwork: cover.artwork.toString() !== ""
        rounded: cover.rounded
        font: cover.font
    }
    readonly property color ink: Theme.colors[look.ink]

    width: size
    height: size
    Accessible.role: Accessible.Graphic
    Accessible.name: [show, title, number].filter(t => t !== "").join(", ")

    Item {
        id: square
        objectName: "coverSquare"
        anchors.fill: parent
        clip: cover.look.corner === 0

        // The palette's gradient from the top-leading to the bottom-trailing corner, in the
        // square's own (rounded) outline.
        Shape {
            id: ground
            readonly property real r: cover.look.corner
            readonly property real w: square.width
            readonly property real h: square.height
            anchors.fill: parent
            antialiasing: true
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                strokeWidth: -1
                fillGradient: LinearGradient {
                    x1: 0; y1: 0; x2: square.width; y2: square.height
                    GradientStop { position: 0; color: Theme.colors[cover.look.groundFrom] }
                    GradientStop { position: 1; color: Theme.colors[cover.look.groundTo] }
                }
                startX: ground.r; startY: 0
                PathLine { x: ground.w - ground.r; y: 0 }
                PathArc { x: ground.w; y: ground.r; radiusX: ground.r; radiusY: ground.r }
                PathLine { x: ground.w; y: ground.h - ground.r }
                PathArc { x: ground.w - ground.r; y: ground.h; radiusX: ground.r; radiusY: ground.r }
                PathLine { x: ground.r; y: ground.h }
                PathArc { x: 0; y: ground.h - ground.r; radiusX: ground.r; radiusY: ground.r }
                PathLine { x: 0; y: ground.r }
                PathArc { x: ground.r; y: 0; radiusX: ground.r; radiusY: ground.r }
            }
        }

        Image {
            objectName: "coverArtwork"
            visible: cover.artwork.toString() !== ""
            anchors.fill: parent
            source: cover.artwork
            fillMode: Image.PreserveAspectCrop
            smooth: true
            mipmap: true
        }
        Rectangle {
            visible: cover.artwork.toString() !== ""
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.colors.scrimMid }
                GradientStop { position: 0.5; color: "transparent" }
                GradientStop { position: 1; color: Theme.colors.scrimStrong }
            }
        }

        Image {
            objectName: "coverPhoto"
            visible: cover.photo.toString() !== ""
            source: cover.photo
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
            width: Math.min(cover.look.photoWidth, sourceSize.width > 0 ? cover.look.photoHeight * sourceSize.width / sourceSize.height : 0)
            height: sourceSize.width > 0 ? width * sourceSize.height / sourceSize.width : 0
            anchors { right: parent.right; rightMargin: cover.look.photoTrailing; bottom: parent.bottom }
        }

        Item {
            id: words
            anchors { fill: parent; margins: cover.look.padding }

            Text {
                objectName: "coverShow"
                anchors { left: parent.left; right: parent.right; top: parent.top }
                text: cover.show
                color: cover.ink
                opacity: 0.72
                font.family: cover.look.family
                font.weight: Font.DemiBold
                font.pixelSize: cover.look.showSize
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.max(1, cover.look.showSize * 0.5)
                maximumLineCount: 1
                elide: Text.ElideRight
            }

            Column {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                spacing: 0

                Text {
                    objectName: "coverTitle"
                    width: parent.width
                    text: cover.title
                    color: cover.ink
                    font.family: cover.look.family
                    font.weight: Font.Bold
                    font.pixelSize: cover.look.titleSize
                    wrapMode: Text.WordWrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    fontSizeMode: Text.Fit
                    minimumPixelSize: Math.max(1, cover.look.titleSize * 0.7)
                    height: Math.min(implicitHeight, cover.look.titleSize * 1.25 * 4)
                }

                Item { width: 1; height: cover.look.numberGap }

                Row {
                    objectName: "coverNumberRow"
                    spacing: cover.look.rowSpacing
                    Text {
                        objectName: "coverNumber"
                        anchors.verticalCenter: parent.verticalCenter
                        text: cover.number
                        color: cover.ink
                        opacity: 0.8
                        font.family: cover.look.family
                        font.pixelSize: cover.look.numberSize
                    }
                    Row {
                        objectName: "coverBars"
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: cover.look.barGap
                        Repeater {
                            model: cover.bars
                            delegate: Rectangle {
                                required property real modelData
                                anchors.verticalCenter: parent.verticalCenter
                                width: cover.look.barWidth
                                height: cover.look.barHeight(modelData)
                                radius: width / 2
                                color: cover.ink
                                opacity: 0.55
                            }
                        }
                    }
                }
            }
        }
    }
}
