import QtQuick
import Corvane.Design

// The Producer side panel's place: 340 points wide, the full height, on glass with a rounded
// outline and a hairline border. Its conversation is drawn by the Producer's own views. Lying
// over the page (`over`), the glass is solid, so the page never shows through the conversation,
// and no press on the panel ever reaches the page.
Item {
    objectName: "producerArea"
    property bool over: false
    Accessible.role: Accessible.Pane
    Accessible.name: "Producer"

    ViewGlass {
        anchors.fill: parent
        radius: 22
        surface: over ? "bg" : ""
        cached: true
    }
    // Under the Producer's views: every press, wheel turn and hover on the panel that they do not
    // take ends here, so none reaches the page the panel lies over.
    MouseArea {
        objectName: "producerAreaBlock"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => wheel.accepted = true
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
