import QtQuick
import Corvane.Design

// The studio around every page but the onboarding screens: the sidebar beside the page, 8 points
// apart and 8 points in from the window's edges (under the window's own title strip), over the
// window light.
Item {
    id: shell
    objectName: "windowShell"
    // The sidebar and the page, placed in that order.
    property alias sidebar: sidebarSlot.data
    property alias page: pageSlot.data
    clip: true

    WindowLight {
        anchors.fill: parent
    }
    Item {
        id: sidebarSlot
        objectName: "sidebarSlot"
        x: 8
        y: 8
        width: childrenRect.width
        height: parent.height - 16
    }
    Item {
        id: pageSlot
        objectName: "pageSlot"
        anchors { left: sidebarSlot.right; leftMargin: 8; right: parent.right; rightMargin: 8; top: parent.top; topMargin: 8; bottom: parent.bottom; bottomMargin: 8 }
    }
}
