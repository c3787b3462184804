import QtQuick
import Corvane.Design
import Corvane.Clips

// The bar across the clips screen: the tab switch, the picked counts and the stage's one action,
// rendering the picked clips or, once they are rendered, planning the release.
Item {
    id: bar
    property ClipsData clips
    readonly property var look: clips ? clips.bar : ({})
    implicitHeight: 44
    // The room the tags have before the action: a tag that would run into it is left out, the
    // sentence's first, so that nothing lies over the button in a small window.
    readonly property real room: (action.visible ? action.x : width - 20) - 12 - tags.x

    Row {
        id: tags
        anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
        spacing: 6
        ClipsTabSwitch { id: tabs; anchors.verticalCenter: parent.verticalCenter; clips: bar.clips }
        Tag {
            id: picked
            objectName: "pickedTag"
            anchors.verticalCenter: parent.verticalCenter
            visible: (bar.look.tags || false) && tabs.width + 6 + implicitWidth <= bar.room
            label: bar.look.pickedTag || ""
            icon: "sf:checkmark"
            tone: "neutral"
        }
        Tag {
            objectName: "sentenceTag"
            anchors.verticalCenter: parent.verticalCenter
            visible: (bar.look.tags || false) && (bar.look.sentenceTag || "") !== "" && picked.visible
                     && tabs.width + 6 + picked.implicitWidth + 6 + implicitWidth <= bar.room
            label: bar.look.sentenceTag || ""
            icon: "sf:text.quote"
            tone: "accent"
        }
    }
    ButtonView {
        id: action
        objectName: "clipsAction"
        anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
        visible: bar.look.action || false
        title: bar.look.actionTitle || ""
        icon: bar.look.actionIcon || ""
        style: "primary"
        size: "small"
        enabled: bar.look.actionEnabled || false
        opacity: enabled ? 1 : 0.4
        onClicked: bar.clips.barAction()
    }
}
