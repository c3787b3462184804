import QtQuick
import Corvane.Design

// A pill for an on/off choice: its caption on a stronger fill when on. The screen decides `on`
// and what a click does. Read as one element: `accessibility` is its name, the caption its value.
Item {
    id: chip
    property bool on: false
    property string label
    property string accessibility
    signal clicked()

    implicitWidth: words.implicitWidth + 20
    implicitHeight: words.implicitHeight + 8

    Accessible.role: Accessible.Button
    Accessible.name: qsTranslate("Corvane", accessibility)
    Accessible.description: label
    Accessible.onPressAction: if (enabled) chip.clicked()

    Rectangle {
        objectName: "capsule"
        anchors.fill: parent
        radius: height / 2
        color: chip.on ? Theme.colors.fillSelected : Theme.colors.fillSubtle
        antialiasing: true
    }
    StyledText {
        id: words
        x: 10
        y: 4
        textStyle: "textCaption"
        text: chip.label
        color: Theme.colors.labelToken
        Accessible.ignored: true
    }
    TapHandler {
        onTapped: (point) => { if (Components.inCapsule(point.position.x, point.position.y, chip.width, chip.height)) chip.clicked() }
    }
}
