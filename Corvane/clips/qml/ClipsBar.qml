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

    Row {
        anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
        spacing: 6
        ClipsTabSwitch { anchors.verticalCenter: parent.verticalCenter; clips: bar.clips }
        Tag {
            objectName: "pickedTag"
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.look.tags || false
            label: bar.look.pickedTag || ""
            icon: "sf:checkmark"
            tone: "neutral"
        }
        Tag {
            objectName: "sentenceTag"
            anchors.verticalCenter: parent.verticalCenter
            visible: (bar.look.tags || false) && (bar.look.sentenceTag || "") !== ""
            label: bar.look.sentenceTag || ""
            icon: "sf:text.quote"
            tone: "accent"
        }
    }
    ButtonView {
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
