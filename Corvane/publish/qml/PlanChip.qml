import QtQuick
import Corvane.Design

// A capsule choice of the posting plan page: its label on a capsule, drawn by whether it is
// selected; the whole capsule takes the click, and the default accessibility action does too.
Item {
    id: chip
    property string label
    property bool selected: false
    property string textStyle: "textCaption"
    property real padV: 4
    property real padH: 9
    property color selectedFill: Theme.colors.cream
    property color selectedText: Theme.colors.onCream
    property color fill: Theme.colors.surface
    property color textColor: Theme.colors.secondaryLabelToken
    signal clicked()

    implicitWidth: words.implicitWidth + 2 * padH
    implicitHeight: words.implicitHeight + 2 * padV

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: chip.clicked()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: chip.selected ? chip.selectedFill : chip.fill
    }
    StyledText {
        id: words
        x: chip.padH
        y: chip.padV
        textStyle: chip.textStyle
        text: chip.label
        color: chip.selected ? chip.selectedText : chip.textColor
        Accessible.ignored: true
    }
    TapHandler {
        onTapped: (point) => { if (Components.inCapsule(point.position.x, point.position.y, chip.width, chip.height)) chip.clicked() }
    }
}
