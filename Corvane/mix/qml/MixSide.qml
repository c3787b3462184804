import QtQuick
import Corvane.Design

// One side of the before/after switch: its title on a capsule, filled while selected.
Rectangle {
    id: side
    property string title
    property bool selected
    property string textColor: "labelToken"
    property string fill: "clearToken"
    signal chosen()
    width: label.implicitWidth + 24
    height: label.implicitHeight + 8
    radius: height / 2
    color: Theme.colors[fill]
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.selected: selected
    Accessible.onPressAction: side.chosen()
    StyledText {
        id: label
        anchors.centerIn: parent
        textStyle: "textHeadline"
        color: Theme.colors[side.textColor]
        text: side.title
    }
    TapHandler { onTapped: side.chosen() }
}
