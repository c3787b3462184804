import QtQuick
import QtQuick.Window
import Corvane.Design
import Corvane.Navigation

// The studio's one window: the sidebar and the page of the current place.
Window {
    id: studio
    objectName: "studio"
    title: "Corvane"
    minimumWidth: 1180
    minimumHeight: 700
    visible: true
    color: Theme.colors.bg

    Rectangle {
        id: sidebar
        objectName: "sidebar"
        width: 240
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        color: Theme.colors.surface

        Row {
            x: 20
            y: 22
            spacing: 8
            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: "sf:waveform"
                size: 16
                weight: Font.Bold
                color: Theme.colors.accentToken
            }
            StyledText {
                objectName: "wordmark"
                anchors.verticalCenter: parent.verticalCenter
                textStyle: "textShowMark"
                text: "Corvane"
            }
        }
        Rectangle {
            anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
            width: 1
            color: Theme.colors.separatorToken
        }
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
