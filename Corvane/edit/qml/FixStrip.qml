import QtQuick
import Corvane.Design
import Corvane.Edit

// The one-line strip of a recording in place: what is happening, the running length while
// recording, and Stop with Cancel, or Undo once the take is placed.
Rectangle {
    id: strip
    objectName: "fixStrip"
    property FixData fix
    readonly property var look: fix ? fix.strip : ({})
    implicitHeight: Math.max(words.implicitHeight, stop.implicitHeight, cancel.implicitHeight) + 16
    color: Theme.colors.recordSoft

    Row {
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 10
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 12; height: 12
            IconView {
                visible: strip.look.done || false
                anchors.centerIn: parent
                width: 12; height: 12
                icon: "sf:checkmark.circle.fill"
                size: 12
                color: Theme.colors.success
                Accessible.ignored: true
            }
            Rectangle {
                visible: !(strip.look.done || false)
                anchors.centerIn: parent
                width: 8; height: 8; radius: 4
                color: Theme.colors.record
            }
        }
        StyledText {
            id: words
            objectName: "fixLabel"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textBody"
            color: Theme.colors.labelToken
            maximumLineCount: 1
            elide: Text.ElideRight
            text: strip.look.label || ""
        }
        StyledText {
            objectName: "fixClock"
            visible: strip.look.recording || false
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textMono"
            color: Theme.colors.secondaryLabelToken
            text: strip.look.clock || ""
        }
    }
    Row {
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 10
        ButtonView {
            id: stop
            objectName: "fixStop"
            visible: strip.look.recording || false
            title: strip.look.stop || ""
            icon: "sf:stop.fill"
            style: "record"
            size: "small"
            onClicked: strip.fix.stopFromStrip()
        }
        ButtonView {
            objectName: "fixUndo"
            visible: strip.look.done || false
            title: strip.look.undo || ""
            icon: "sf:arrow.uturn.backward"
            style: "ghost"
            size: "small"
            onClicked: strip.fix.undo()
        }
        ButtonView {
            id: cancel
            objectName: "fixCancel"
            visible: !(strip.look.done || false)
            title: strip.look.cancel || ""
            style: "ghost"
            size: "small"
            onClicked: strip.fix.cancelFromStrip()
        }
    }
}
