import QtQuick
import Corvane.Design

// The Producer side panel's place: 340 points wide, the full height, on glass with a rounded
// outline and a hairline border. Its conversation is drawn by the Producer's own views.
Item {
    objectName: "producerArea"
    Accessible.role: Accessible.Pane
    Accessible.name: "Producer"

    ViewGlass {
        anchors.fill: parent
        radius: 22
    }
    // The Producer's own views, from their module, clipped to the rounded outline.
    Item {
        anchors.fill: parent
        clip: true
        Loader {
            objectName: "producerContent"
            anchors.fill: parent
            source: "qrc:/Corvane/Producer/qml/ProducerView.qml"
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 22
        color: "transparent"
        border.width: 0.5
        border.color: Theme.colors.glassStroke
    }
}
