import QtQuick
import Corvane.Design

// The mix stage's on/off switch: a cream knob in a capsule, 32 x 18, the whole frame tappable;
// read as a button named `name`.
Item {
    id: toggle
    property bool on
    property string fill: "surfaceHigh"
    property string name
    signal toggled()
    implicitWidth: 32
    implicitHeight: 18
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.checkable: true
    Accessible.checked: on
    Accessible.onPressAction: toggle.toggled()
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.colors[toggle.fill]
        Rectangle {
            width: 14; height: 14
            radius: 7
            y: 2
            x: toggle.on ? parent.width - width - 2 : 2
            color: Theme.colors.cream
        }
    }
    TapHandler { onTapped: toggle.toggled() }
}
