import QtQuick
import QtQuick.Layouts
import Corvane.Design

// One part in the outline: whether anything was recorded for it, its name (or "Part N") and what
// it is for, and its length; the selected part is marked. A click selects it.
Rectangle {
    id: row
    required property var part
    signal pick()
    implicitHeight: content.implicitHeight + 16
    radius: 14
    color: part.selected ? Theme.colors.fillSelected : Theme.colors.clearToken
    Accessible.role: Accessible.Button
    Accessible.name: part.title + (part.note !== "" ? ", " + part.note : "") + (part.length !== "" ? ", " + part.length : "")
    Accessible.selectable: true
    Accessible.selected: part.selected
    Accessible.onPressAction: row.pick()

    RowLayout {
        id: content
        x: 8
        y: 8
        width: row.width - 16
        spacing: 10
        IconView {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 3
            icon: row.part.recorded ? "sf:checkmark.circle.fill" : "sf:circle.dashed"
            size: 12
            color: row.part.recorded ? Theme.colors.success : Theme.colors.tertiaryLabelToken
            Accessible.ignored: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 1
            StyledText {
                Layout.fillWidth: true
                textStyle: "textHeadline"
                color: row.part.titled ? Theme.colors.labelToken : Theme.colors.secondaryLabelToken
                text: row.part.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
            StyledText {
                Layout.fillWidth: true
                visible: row.part.note !== ""
                textStyle: "textCaption"
                color: Theme.colors.tertiaryLabelToken
                text: row.part.note
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Accessible.ignored: true
            }
        }
        StyledText {
            Layout.alignment: Qt.AlignTop
            visible: row.part.length !== ""
            textStyle: "textMono"
            color: Theme.colors.secondaryLabelToken
            text: row.part.length
            Accessible.ignored: true
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: row.pick()
    }
}
