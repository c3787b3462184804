import QtQuick
import Corvane.Design

// A place the research may look in, on or off: its icon and title in a capsule, the accent wash
// while on. A tap toggles it; it reads as one selectable button.
Item {
    id: chip
    objectName: "placeChip"
    property string icon  // a symbol name without its "sf:" prefix
    property string title
    property bool on: false
    signal toggle()

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 14
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.selectable: true
    Accessible.selected: on
    Accessible.onPressAction: chip.toggle()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: chip.on ? Theme.colors.accentSoft : Theme.colors.surfaceRaised
        border.width: 0.5
        border.color: chip.on ? "transparent" : Theme.colors.separatorToken
    }
    Row {
        id: row
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        IconView {
            anchors.verticalCenter: parent.verticalCenter
            width: 13; height: 13
            icon: "sf:" + chip.icon
            size: 13
            color: chip.on ? Theme.colors.accentToken : Theme.colors.tertiaryLabelToken
            Accessible.ignored: true
        }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textHeadline"
            color: chip.on ? Theme.colors.accentToken : Theme.colors.secondaryLabelToken
            text: chip.title
            Accessible.ignored: true
        }
    }
    TapHandler {
        onTapped: chip.toggle()
    }
}
