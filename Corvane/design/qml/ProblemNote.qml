import QtQuick
import Corvane.Design

// A small warning note: an icon and the message on the warning ground.
Rectangle {
    id: note
    objectName: "problemNote"
    property string message
    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 16
    radius: 10
    color: Theme.colors.warningSoft
    antialiasing: true
    Row {
        id: row
        x: 12
        y: 8
        spacing: 8
        IconView {
            anchors.verticalCenter: parent.verticalCenter
            width: 13; height: 13
            icon: "sf:exclamationmark.circle"
            size: 13
            color: Theme.colors.warning
            Accessible.ignored: true
        }
        StyledText {
            objectName: "problemText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, note.width - 45)
            wrapMode: Text.Wrap
            textStyle: "textCallout"
            color: Theme.colors.labelToken
            text: note.message
        }
    }
}
