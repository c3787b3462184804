import QtQuick
import Corvane.Design

// The large record button: a breathing disc while nothing records (dimmed and still while a take
// starts), a pulsing square while a take runs or is paused. The whole square takes clicks.
Item {
    id: button
    objectName: "recordButton"
    property bool recording: false
    property bool busy: false
    signal clicked()

    implicitWidth: 64
    implicitHeight: 64
    Accessible.role: Accessible.Button
    Accessible.name: recording ? qsTranslate("Corvane", "Stop recording") : qsTranslate("Corvane", "Record")
    Accessible.onPressAction: button.clicked()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 3
        border.color: Theme.colors.separatorStrong
    }
    Loader {
        anchors.centerIn: parent
        sourceComponent: button.recording ? square : disc
    }
    Component {
        id: square
        Enter {
            preset: "pop"
            width: 24
            height: 24
            Loop {
                preset: "pulse"
                width: 24
                height: 24
                Rectangle {
                    width: 24
                    height: 24
                    radius: 5
                    color: Theme.colors.record
                }
            }
        }
    }
    Component {
        id: disc
        Loop {
            preset: "breathe"
            active: !button.busy
            width: 48
            height: 48
            opacity: button.busy ? 0.5 : 1
            Rectangle {
                width: 48
                height: 48
                radius: 24
                color: Theme.colors.record
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
