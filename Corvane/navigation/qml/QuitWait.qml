import QtQuick
import Corvane.Design
import Corvane.Navigation

// Shown when a quit has waited too long: what is still running, and once every episode save is
// written, the way to quit anyway.
Rectangle {
    id: wait
    objectName: "quitWait"
    readonly property var desk: Navigation.desk
    visible: desk.quitStalled
    color: Theme.colors.scrim
    radius: 22

    Column {
        anchors.centerIn: parent
        spacing: 12
        StyledText {
            objectName: "stillRunning"
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: "textHeadline"
            color: Theme.colors.labelToken
            text: wait.desk.stillRunning
        }
        Rectangle {
            objectName: "quitAnyway"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: wait.desk.savesWritten
            width: label.implicitWidth + 28
            height: 32
            radius: 16
            color: Theme.colors.destructive
            Accessible.role: Accessible.Button
            Accessible.name: label.text
            Accessible.onPressAction: wait.desk.quitAnyway()
            StyledText {
                id: label
                anchors.centerIn: parent
                textStyle: "textCallout"
                color: "white"
                text: Navigation.texts.quitAnyway
            }
            MouseArea {
                anchors.fill: parent
                onClicked: wait.desk.quitAnyway()
            }
        }
    }
}
