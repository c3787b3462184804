import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Record
import Corvane.Scene

// The scene video tab of the clips stage: the bar, one strip per long job, the made video's row,
// then the empty state or the working area (the script lines and what stands behind the voice on
// the left, the phone preview on the right). The host puts its stage tabs into `tabs`.
Item {
    id: screen
    objectName: "sceneScreen"
    property SceneData scene
    property alias tabs: bar.tabs
    readonly property var texts: scene ? scene.texts : ({})

    Column {
        id: stack
        width: screen.width
        SceneBar { id: bar; width: screen.width; scene: screen.scene }
        Rectangle { width: screen.width; height: 1; color: Theme.colors.separatorStrong }
        Enter {
            preset: "fromTop"; width: screen.width; visible: screen.scene ? screen.scene.writing : false
            WorkStrip { objectName: "writingStrip"; width: screen.width; text: screen.texts.writingStrip || "" }
        }
        Enter {
            preset: "fromTop"; width: screen.width; visible: screen.scene ? screen.scene.phase !== 0 : false
            RecordStrip {
                objectName: "sceneRecordStrip"
                width: screen.width
                text: screen.texts.recordingStrip || ""
                hearingText: screen.texts.hearingStrip || ""
                hearing: screen.scene ? screen.scene.phase === 2 : false
                onDone: screen.scene.finishRecording()
            }
        }
        Enter {
            preset: "fromTop"; width: screen.width; visible: screen.scene ? screen.scene.making === 2 : false
            WorkStrip { objectName: "makingStrip"; width: screen.width; text: screen.texts.makingStrip || "" }
        }
        Enter {
            preset: "fromTop"; width: screen.width
            visible: screen.scene ? screen.scene.artState.startsWith("generating") : false
            WorkStrip { objectName: "drawingStrip"; width: screen.width; text: screen.texts.drawingStrip || "" }
        }
        Enter {
            preset: "fromTop"; width: screen.width
            visible: screen.scene ? (screen.scene.hasSaved || screen.scene.making === 3) : false
            SceneSaved { width: screen.width; scene: screen.scene }
        }
    }
    SceneEmpty {
        anchors { top: stack.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: screen.scene ? screen.scene.empty !== "" : false
        scene: screen.scene
    }
    Flickable {
        id: work
        objectName: "sceneWork"
        anchors { top: stack.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: screen.scene ? screen.scene.empty === "" : false
        clip: true
        contentWidth: width
        contentHeight: area.height + 44
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; visible: false }
        Row {
            id: area
            x: 24
            y: 22
            spacing: 22
            Column {
                id: left
                width: work.width - 48 - 22 - preview.width
                spacing: 10
                SceneLines { width: left.width; scene: screen.scene }
                SceneBehind { width: left.width; scene: screen.scene }
            }
            ScenePreview { id: preview; scene: screen.scene }
        }
    }
}
