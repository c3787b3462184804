import QtQuick
import QtQuick.Shapes
import Corvane.Design

// The small indeterminate spinner: three quarters of a ring in the secondary label colour,
// turning while it is visible, so it reads on light and dark grounds alike.
Item {
    id: spinner
    objectName: "spinner"
    implicitWidth: 14
    implicitHeight: 14
    // It turns once the window has shown its first frame. A turning spinner asks the window's main
    // thread for every frame, and in the window's first one that held the main thread waiting on
    // the render thread's later frames before it heard that the first was on the screen (and began
    // reading the library). The first frame draws it unturned either way.

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: Theme.colors.secondaryLabelToken
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: spinner.width / 2
                centerY: spinner.height / 2
                radiusX: spinner.width / 2 - 1
                radiusY: spinner.height / 2 - 1
                startAngle: 0
                sweepAngle: 270
            }
        }
    }
    RotationAnimator on rotation {
        objectName: "spinnerTurn"
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
        running: spinner.visible && spinner.WindowFrames.firstShown
    }
}
