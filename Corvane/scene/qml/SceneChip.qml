import QtQuick
import Corvane.Design

// A caption choice of the phone preview: its title on a capsule, cream when chosen.
Item {
    id: chip
    property string title
    property bool chosen: false
    signal choose()
    implicitWidth: words.implicitWidth + 18
    implicitHeight: words.implicitHeight + 8
    width: implicitWidth
    height: implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.selected: chosen
    Accessible.onPressAction: chip.choose()
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: chip.chosen ? Theme.colors.cream : Theme.colors.surfaceRaised
    }
    StyledText {
        id: words
        x: 9
        y: 4
        textStyle: "textCaption"
        color: chip.chosen ? Theme.colors.onCream : Theme.colors.secondaryLabelToken
        text: chip.title
        Accessible.ignored: true
    }
    TapHandler { onTapped: chip.choose() }
}
