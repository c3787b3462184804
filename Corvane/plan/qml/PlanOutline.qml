import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Plan

// The column of the plan's parts beside the part page: numbered rows that select a part, "New
// part", and the read-aloud card while any script has a word. `made` follows a new part.
Item {
    id: outline
    objectName: "planOutline"
    required property PlanData plan
    readonly property var texts: plan.texts
    signal made()
    implicitWidth: 268

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 20
        anchors.bottomMargin: 20
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 4

        StyledText {
            Layout.leftMargin: 8
            Layout.bottomMargin: 6
            textStyle: "textMicro"
            color: Theme.colors.tertiaryLabelToken
            text: outline.texts.outline
        }
        Flickable {
            id: list
            objectName: "outlineList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: rows.implicitHeight
            clip: true
            boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
            Column {
                id: rows
                width: list.width
                spacing: 4
                Repeater {
                    model: outline.plan.outlineRows
                    delegate: PartRow {
                        width: rows.width
                        objectName: "partRow" + part.number
                        onPick: outline.plan.selectPart(part.id)
                    }
                }
                ButtonView {
                    objectName: "newPartButton"
                    title: outline.texts.newPart
                    icon: "sf:plus"
                    style: "ghost"
                    size: "small"
                    onClicked: {
                        outline.plan.newPartId()
                        outline.made()
                    }
                }
            }
        }
        ReadAloudCard {
            Layout.fillWidth: true
            visible: outline.plan.readAloudText !== ""
            label: outline.texts.readAloud
            total: outline.plan.readAloudText
        }
    }
}
