import QtQuick
import Corvane.Design

// One result line: its icon, title and detail, and the return mark while highlighted. A click
// opens it at once; the pointer does not move the highlight.
Item {
    id: row
    objectName: "paletteRow"
    property string icon
    property color tint
    property string title
    property string detail
    property bool selected: false
    signal open()

    implicitHeight: Math.max(titleText.implicitHeight, 13) + 16
    Accessible.role: Accessible.Button
    Accessible.name: detail === "" ? title : title + ", " + detail
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: row.open()

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: row.selected ? Theme.colors.surfaceHigh : "transparent"
    }
    IconView {
        id: mark
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        icon: row.icon
        size: 13
        color: row.tint
        Accessible.ignored: true
    }
    StyledText {
        id: titleText
        objectName: "paletteRowTitle"
        anchors { left: mark.right; leftMargin: 10; verticalCenter: parent.verticalCenter }
        width: Math.min(implicitWidth, row.width - 20 - 13 - 10 - (detailText.visible ? detailText.implicitWidth + 10 : 0) - 30)
        textStyle: "textBody"
        color: Theme.colors.labelToken
        text: row.title
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    StyledText {
        id: detailText
        anchors { left: titleText.right; leftMargin: 10; verticalCenter: parent.verticalCenter }
        visible: row.detail !== ""
        width: Math.min(implicitWidth, Math.max(0, row.width - x - 40))
        textStyle: "textCaption"
        color: Theme.colors.tertiaryLabelToken
        text: row.detail
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    IconView {
        objectName: "returnMark"
        anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
        visible: row.selected
        icon: "sf:return"
        size: 11
        color: Theme.colors.tertiaryLabelToken
        Accessible.ignored: true
    }
    MouseArea {
        anchors.fill: parent
        onClicked: row.open()
    }
}
