import QtQuick
import Corvane.Design

// The Producer side panel's place: 340 points wide, the full height, on glass with a rounded
// outline. Its conversation is drawn by the Producer's own views.
Rectangle {
    objectName: "producerArea"
    radius: 22
    color: Theme.colors.surfaceRaised
    border.width: 0.5
    border.color: Theme.colors.glassStroke
    Accessible.role: Accessible.Pane
    Accessible.name: "Producer"
}
