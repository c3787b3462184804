import QtQuick
import Corvane.Design

// A large choice card: a tinted icon tile, a title and a two-line description, an optional arrow
// and a check mark when it is the chosen one. A click anywhere on it, padding included, runs
// `activated`; it reads as one button, selected while chosen.
Item {
    id: door
    objectName: "startDoor"
    property string icon        // a symbol name without its "sf:" prefix
    property color tint: Theme.colors.accentToken
    property color wash: Theme.colors.accentSoft
    property string title
    property string detail
    property bool chosen: false
    property bool arrow: false
    signal activated()

    implicitWidth: 260
    height: 172
    Accessible.role: Accessible.Button
    Accessible.name: title + ", " + detail
    Accessible.selectable: true
    Accessible.selected: chosen
    Accessible.onPressAction: door.activated()

    Rectangle {
        objectName: "doorCard"
        anchors.fill: parent
        radius: 20
        color: door.chosen ? Theme.colors.surfaceHigh : Theme.colors.surfaceRaised
        border.width: 0.5
        border.color: Theme.colors.separatorToken
    }
    Column {
        id: stack
        anchors { left: parent.left; right: parent.right; margins: 18; verticalCenter: parent.verticalCenter }
        spacing: 8
        Item {
            width: parent.width
            height: 36
            Rectangle {
                objectName: "doorTile"
                width: 36
                height: 36
                radius: 10
                color: door.wash
                IconView {
                    anchors.centerIn: parent
                    icon: "sf:" + door.icon
                    size: 15
                    color: door.tint
                    Accessible.ignored: true
                }
            }
            Row {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: 8
                IconView {
                    objectName: "doorArrow"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: door.arrow
                    icon: "sf:arrow.right"
                    size: 12
                    color: Theme.colors.tertiaryLabelToken
                    Accessible.ignored: true
                }
                IconView {
                    objectName: "doorCheck"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: door.chosen
                    icon: "sf:checkmark.circle.fill"
                    size: 15
                    color: Theme.colors.accentToken
                    Accessible.ignored: true
                }
            }
        }
        StyledText {
            objectName: "doorTitle"
            width: parent.width
            textStyle: "textTitle2"
            color: Theme.colors.labelToken
            text: door.title
            elide: Text.ElideRight
        }
        // Always two lines tall, whatever the detail holds.
        Item {
            width: parent.width
            height: twoLines.implicitHeight
            StyledText {
                id: twoLines
                visible: false
                textStyle: "textCallout"
                text: " \n "
            }
            StyledText {
                objectName: "doorDetail"
                width: parent.width
                textStyle: "textCallout"
                color: Theme.colors.secondaryLabelToken
                text: door.detail
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: door.activated()
    }
}
