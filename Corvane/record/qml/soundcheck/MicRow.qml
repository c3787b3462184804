import QtQuick
import Corvane.Design

// One microphone of the sound check's list: the selection mark, the device's name as the system
// gives it and how it is attached (`detail`). A tap anywhere on the row asks to choose it, also
// when it is the chosen one (the sound check decides).
Rectangle {
    id: row
    objectName: "micRow"
    property string name
    property string detail
    property bool selected
    signal choose()

    implicitWidth: 520
    implicitHeight: texts.implicitHeight + 20
    radius: 14
    color: selected ? Theme.colors.fillSelected : Theme.colors.fillSubtle
    Behavior on color { enabled: !Motion.reduceMotion; SpringMotion {} }
    border.width: 0.5
    border.color: Theme.colors.glassStroke
    antialiasing: true

    Accessible.role: Accessible.Button
    Accessible.name: row.name + (row.detail !== "" ? ", " + row.detail : "")
    Accessible.checkable: true
    Accessible.checked: row.selected
    Accessible.onPressAction: if (enabled) row.choose()

    IconView {
        id: mark
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        icon: row.selected ? "sf:largecircle.fill.circle" : "sf:circle"
        size: 13
        color: row.selected ? Theme.colors.accentToken : Theme.colors.tertiaryLabelToken
        Accessible.ignored: true
    }
    Column {
        id: texts
        x: mark.x + mark.width + 12
        width: row.width - x - 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        StyledText {
            objectName: "micName"
            width: parent.width
            textStyle: "textHeadline"
            color: Theme.colors.labelToken
            text: row.name
            maximumLineCount: 1
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        StyledText {
            objectName: "micDetail"
            width: parent.width
            textStyle: "textCallout"
            color: Theme.colors.tertiaryLabelToken
            // An empty detail still keeps its line.
            text: row.detail !== "" ? row.detail : " "
            maximumLineCount: 1
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: row.choose()
    }
}
