import QtQuick
import Corvane.Design

// One format of the export: its icon (a check once measured), name and description, and what
// the written file measured.
Rectangle {
    id: row
    property string name
    property string detail
    property string measured

    implicitHeight: column.implicitHeight + 24
    radius: 14
    color: Theme.colors.surfaceRaised
    border.width: 0.5
    border.color: Theme.colors.separatorToken
    Accessible.role: Accessible.StaticText
    Accessible.name: name + ", " + detail + (measured !== "" ? ", " + measured : "")

    IconView {
        id: icon
        objectName: "fileRowIcon"
        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
        icon: row.measured !== "" ? "sf:checkmark.circle.fill" : "sf:waveform"
        size: 14
        color: row.measured !== "" ? Theme.colors.success : Theme.colors.tertiaryLabelToken
    }
    Column {
        id: column
        anchors { left: icon.right; leftMargin: 12; right: value.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
        spacing: 2
        StyledText { textStyle: "textHeadline"; text: row.name }
        StyledText {
            width: parent.width
            textStyle: "textCaption"
            color: Theme.colors.secondaryLabelToken
            wrapMode: Text.WordWrap
            text: row.detail
        }
    }
    StyledText {
        id: value
        objectName: "fileRowMeasured"
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        visible: row.measured !== ""
        textStyle: "textMono"
        color: Theme.colors.secondaryLabelToken
        text: row.measured
    }
}
