import QtQuick
import Corvane.Design

// One kind of show on the onboarding card: a radio mark, the person icon, title and description,
// and the tag of the kind most podcasters start with. The whole row takes clicks.
Item {
    id: row
    property int people
    property string title
    property string detail
    property string icon
    property string tag
    property bool selected
    signal choose()

    implicitHeight: content.implicitHeight + 28
    Accessible.role: Accessible.RadioButton
    Accessible.name: title + ", " + detail
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: row.choose()

    Rectangle {
        objectName: "showRowFill"
        anchors.fill: parent
        radius: 14
        color: row.selected ? Theme.colors.fillSelected : Theme.colors.fillSubtle
        border.width: 0.5
        border.color: Theme.colors.glassStroke
        Behavior on color { ColorAnimation { duration: Motion.reduceMotion ? 0 : 250 } }
    }

    Row {
        id: content
        anchors { left: parent.left; leftMargin: 16; right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 12
        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: row.selected ? "sf:largecircle.fill.circle" : "sf:circle"
            size: 13
            color: row.selected ? Theme.colors.accentToken : Theme.colors.tertiaryLabelToken
        }
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 26
            height: 16
            IconView { anchors.centerIn: parent; icon: row.icon; size: 13; color: Theme.colors.labelToken }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            width: content.width - 12 * 3 - 13 - 26 - (tagView.visible ? tagView.width + 12 : 0)
            StyledText { objectName: "showRowTitle"; textStyle: "textHeadline"; text: row.title; width: parent.width; elide: Text.ElideRight }
            StyledText {
                textStyle: "textCallout"
                color: Theme.colors.tertiaryLabelToken
                text: row.detail
                width: parent.width
                elide: Text.ElideRight
            }
        }
        Tag {
            id: tagView
            objectName: "showRowTag"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.tag !== ""
            label: row.tag
            tone: "accent"
        }
    }

    TapHandler { onTapped: row.choose() }
}
