import QtQuick
import Corvane.Design
import Corvane.Navigation
import Corvane.Scene

// The bar over the scene tab: the stage's tabs (the host's), the script's length, "Another
// angle" and "Make the video", or "Plan the release" once the video is saved.
Item {
    id: bar
    objectName: "sceneBar"
    property SceneData scene
    property alias tabs: tabsSlot.data
    readonly property var texts: scene ? scene.texts : ({})
    readonly property bool written: scene ? scene.empty === "" : false
    implicitHeight: 44
    height: 44

    Row {
        anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
        spacing: 6
        Item {
            id: tabsSlot
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
        Tag {
            objectName: "sceneLength"
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.written
            label: bar.scene ? bar.scene.lengthTag : ""
            icon: "sf:rectangle.portrait"
            tone: "neutral"
        }
    }
    Row {
        anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
        spacing: 6
        visible: bar.written
        ButtonView {
            objectName: "anotherAngle"
            title: bar.texts.anotherAngle || ""
            icon: "sf:arrow.triangle.2.circlepath"
            style: "ghost"
            size: "small"
            enabled: bar.scene ? bar.scene.canWrite : false
            opacity: enabled ? 1 : 0.4
            onClicked: bar.scene.writeScript()
        }
        ButtonView {
            objectName: "planRelease"
            visible: bar.scene ? bar.scene.hasSaved : false
            title: bar.texts.planRelease || ""
            icon: "sf:arrow.right"
            style: "primary"
            size: "small"
            onClicked: Navigation.router.goToStage(6)
        }
        ButtonView {
            objectName: "makeVideo"
            visible: bar.scene ? !bar.scene.hasSaved : false
            title: bar.texts.makeVideo || ""
            icon: "sf:film.stack"
            style: "primary"
            size: "small"
            enabled: bar.scene ? bar.scene.canMake : false
            opacity: enabled ? 1 : 0.4
            onClicked: bar.scene.makeVideo()
        }
    }
}
