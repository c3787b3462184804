import QtQuick
import Corvane.Design

// One sidebar row: icon, title and an optional trailing detail; a click runs `activated`.
Item {
    id: row
    property string icon
    property string title
    property string detail
    property bool selected: false
    signal activated()

    // A title too long for one line takes a second rather than being cut.
    implicitHeight: Math.max(30, titleText.implicitHeight + 12)
    height: implicitHeight

    Accessible.role: Accessible.Button
    Accessible.name: row.title
    Accessible.description: row.detail
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: row.activated()

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: row.selected ? Theme.colors.fillSelected : Theme.colors.clearToken
    }

    Row {
        anchors { left: parent.left; right: parent.right; leftMargin: 8; rightMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 9
        Item {
            width: 16
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            IconView {
                anchors.centerIn: parent
                icon: row.icon
                size: 13
                weight: Font.Medium
                color: row.selected ? Theme.colors.labelToken : Theme.colors.tertiaryLabelToken
            }
        }
        StyledText {
            id: titleText
            objectName: "rowTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 16 - 9 - (detailText.visible ? detailText.implicitWidth + 9 : 0)
            textStyle: "textBody"
            font.pixelSize: row.selected ? 13 : TypeScale.font("textBody").pixelSize
            font.weight: row.selected ? Font.Medium : TypeScale.font("textBody").weight
            lineHeight: row.selected ? 18 : styleLineHeight
            lineHeightMode: Text.FixedHeight
            color: row.selected ? Theme.colors.labelToken : Theme.colors.secondaryLabelToken
            text: row.title
            wrapMode: Text.Wrap
        }
        StyledText {
            id: detailText
            objectName: "rowDetail"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.detail !== ""
            textStyle: "textBody"
            font.pixelSize: 11
            font.weight: Font.Medium
            lineHeight: 14
            lineHeightMode: Text.FixedHeight
            color: Theme.colors.tertiaryLabelToken
            text: row.detail
        }
    }

    TapHandler { onTapped: row.activated() }
}
