import QtQuick
import QtQuick.Window
import Corvane.Design
import Corvane.Navigation
import Corvane.Sidebar

// The studio's one window: the sidebar and the page of the current place.
Window {
    id: studio
    objectName: "studio"
    title: "Corvane"
    minimumWidth: 1180
    minimumHeight: 700
    visible: true
    color: Theme.colors.bg

    property QtObject library
    property QtObject agents

    Sidebar {
        id: sidebar
        objectName: "sidebar"
        router: Navigation.router
        library: studio.library
        agents: studio.agents
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; margins: 8 }
    }

    Item {
        id: page
        objectName: "page"
        anchors { left: sidebar.right; right: parent.right; top: parent.top; bottom: parent.bottom }

        PlacePage {
            anchors { fill: parent; margins: 8 }
        }
    }
}
