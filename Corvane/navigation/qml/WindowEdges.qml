import QtQuick
import Corvane.Navigation

// The window's own move and resize: a drag in the title strip moves the window through the
// window system (a double click zooms it), a drag on an edge or corner resizes it, each begun
// only while the press is still held (WindowGrip). Lies behind the content, so only what the
// content leaves free takes the pointer.
Item {
    id: edges
    objectName: "windowEdges"
    required property Window window
    property real stripHeight: 60
    readonly property real grip: 6

    MouseArea {
        objectName: "titleStrip"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: edges.stripHeight
        onPressed: WindowGrip.move(edges.window)
        onDoubleClicked: edges.window.visibility === Window.Maximized ? edges.window.showNormal() : edges.window.showMaximized()
    }

    component Grip: MouseArea {
        property int sides
        cursorShape: {
            const horizontal = sides & (Qt.LeftEdge | Qt.RightEdge)
            const vertical = sides & (Qt.TopEdge | Qt.BottomEdge)
            if (horizontal && vertical)
                return (sides === (Qt.LeftEdge | Qt.TopEdge) || sides === (Qt.RightEdge | Qt.BottomEdge)) ? Qt.SizeFDiagCursor : Qt.SizeBDiagCursor
            return horizontal ? Qt.SizeHorCursor : Qt.SizeVerCursor
        }
        onPressed: WindowGrip.resize(edges.window, sides)
    }
    Grip { sides: Qt.LeftEdge; anchors { left: parent.left; top: parent.top; bottom: parent.bottom } width: edges.grip }
    Grip { sides: Qt.RightEdge; anchors { right: parent.right; top: parent.top; bottom: parent.bottom } width: edges.grip }
    Grip { sides: Qt.TopEdge; anchors { left: parent.left; right: parent.right; top: parent.top } height: edges.grip }
    Grip { sides: Qt.BottomEdge; anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: edges.grip }
    Grip { sides: Qt.LeftEdge | Qt.TopEdge; anchors { left: parent.left; top: parent.top } width: 2 * edges.grip; height: 2 * edges.grip }
    Grip { sides: Qt.RightEdge | Qt.TopEdge; anchors { right: parent.right; top: parent.top } width: 2 * edges.grip; height: 2 * edges.grip }
    Grip { sides: Qt.LeftEdge | Qt.BottomEdge; anchors { left: parent.left; bottom: parent.bottom } width: 2 * edges.grip; height: 2 * edges.grip }
    Grip { sides: Qt.RightEdge | Qt.BottomEdge; anchors { right: parent.right; bottom: parent.bottom } width: 2 * edges.grip; height: 2 * edges.grip }
}
