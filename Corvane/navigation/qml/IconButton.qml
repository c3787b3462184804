import QtQuick
import Corvane.Design

// The round 32-point icon button: a click and the accessibility default action run `clicked`.
Item {
    id: button
    property string icon
    property string label
    property bool selected: false
    signal clicked()

    implicitWidth: 32
    implicitHeight: 32
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: button.clicked()

    ViewGlass {
        anchors.fill: parent
        capsule: true
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: (button.selected ? Theme.colors.fillSelected : Theme.colors.clearToken)
    }
    IconView {
        anchors.centerIn: parent
        icon: button.icon
        size: 14
        weight: Font.Medium
        color: (button.selected ? Theme.colors.labelToken : Theme.colors.secondaryLabelToken)
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
