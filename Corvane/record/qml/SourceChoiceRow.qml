import QtQuick
import Corvane.Design

// One thing that can be recorded: its name and detail on a rounded row; a press adds it.
Rectangle {
    id: choice
    property string name
    property string detail
    signal add()

    implicitHeight: Math.max(title.implicitHeight, note.implicitHeight) + 12
    radius: 8
    color: Theme.colors.fillSubtle
    opacity: enabled ? 1 : 0.45
    Accessible.role: Accessible.Button
    Accessible.name: detail !== "" ? name + ", " + detail : name
    Accessible.onPressAction: if (enabled) choice.add()

    StyledText {
        id: title
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, choice.width - 24 - note.implicitWidth)
        textStyle: "textCallout"
        color: Theme.colors.labelToken
        text: choice.name
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    StyledText {
        id: note
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        textStyle: "textCaption"
        color: Theme.colors.tertiaryLabelToken
        text: choice.detail
    }
    MouseArea {
        anchors.fill: parent
        enabled: choice.enabled
        onClicked: choice.add()
    }
}
