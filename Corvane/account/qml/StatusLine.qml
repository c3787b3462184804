import QtQuick
import Corvane.Design

// One outcome of the sign-in card: an icon and the message on a tinted ground, 420 points wide
// unless given another width.
Rectangle {
    id: line
    property string icon
    property color tint
    property string message
    width: 420
    height: row.implicitHeight + 20
    radius: 10
    antialiasing: true

    Row {
        id: row
        x: 12
        y: 10
        width: parent.width - 24
        spacing: 10
        IconView {
            anchors.verticalCenter: parent.verticalCenter
            width: 13; height: 13
            icon: line.icon
            size: 13
            color: line.tint
            Accessible.ignored: true
        }
        StyledText {
            objectName: "statusText"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 23
            wrapMode: Text.Wrap
            textStyle: "textCallout"
            color: Theme.colors.labelToken
            text: line.message
        }
    }
}
