import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Corvane.Plan
import Corvane.Plan.Shared

// The selected part of the plan: its name and length, what it is for, the notice while the
// Producer rewrites, its talking points or its script by the prompter's mode, and the next part.
// Every change goes to the plan; the focus is the screen's. While the plan is rewritten the page
// takes no input and the keyboard leaves it. `covered` is how much of the page's trailing edge the
// Producer panel lies over; the page lays out in what is left of it.
Flickable {
    id: page
    objectName: "partPage"
    required property PlanData plan
    required property PlanFocus focusModel
    readonly property var texts: plan.texts
    readonly property var part: plan.page
    property real covered: 0
    contentHeight: column.implicitHeight + 64
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    ColumnLayout {
        id: column
        x: 48
        y: 32
        width: Math.max(0, page.width - 96 - page.covered)
        spacing: 22
        enabled: !page.plan.rewriting

        // The name and its length side by side, placed by hand: the name's prompt wraps by its
        // width, and a row layout could keep the height it had while the page was still narrow
        // (before the page took its width on opening) and lay the name over the note.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(title.implicitHeight, length.visible ? length.implicitHeight : 0)
            PlanField {
                id: title
                objectName: "partTitle"
                width: parent.width - (length.visible ? length.width + 10 : 0)
                height: implicitHeight
                focusModel: page.focusModel
                name: "title"
                shown: page.part.title
                textStyle: "textLargeTitle"
                color: Theme.colors.labelToken
                wrapMode: TextEdit.NoWrap
                prompt: page.texts.nameThisPart
                Accessible.name: page.texts.partName
                onEdited: (text) => page.plan.setTitle(text)
                onReturned: page.focusModel.field = "note"
            }
            Tag {
                id: length
                objectName: "partLength"
                anchors.right: parent.right
                anchors.verticalCenter: title.verticalCenter
                visible: page.part.length !== ""
                label: page.part.length
            }
        }
        PlanField {
            objectName: "partNote"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            focusModel: page.focusModel
            name: "note"
            shown: page.part.note
            color: Theme.colors.secondaryLabelToken
            wrapMode: TextEdit.NoWrap
            prompt: page.texts.whatItIsFor
            Accessible.name: page.texts.whatItIsFor
            onEdited: (text) => page.plan.setNote(text)
        }
        RowLayout {
            objectName: "rewritingNotice"
            visible: page.plan.rewriting
            spacing: 10
            Accessible.role: Accessible.StaticText
            Accessible.name: page.texts.rewritingNotice
            Spinner {}
            StyledText {
                textStyle: "textBody"
                color: Theme.colors.secondaryLabelToken
                text: page.texts.rewritingNotice
                Accessible.ignored: true
            }
        }
        ScriptEditor {
            Layout.fillWidth: true
            visible: page.plan.mode === 1
            text: page.part.script
            field: page.focusModel.field === "script" ? "script" : null
            onEdited: (text) => page.plan.setScript(text)
            onFocusTo: (field) => {
                if (field === "script") page.focusModel.field = "script"
                else page.focusModel.release("script")
            }
        }
        ColumnLayout {
            objectName: "points"
            Layout.fillWidth: true
            visible: page.plan.mode === 0
            spacing: 14
            Repeater {
                // By id, so that typing in a point keeps its fields (and the keyboard in them).
                model: page.part.pointIds
                delegate: PointField {
                    required property string modelData
                    Layout.fillWidth: true
                    plan: page.plan
                    focusModel: page.focusModel
                    point: page.part.points[modelData] || ({ id: modelData, text: "", detail: "" })
                }
            }
            ButtonView {
                objectName: "addPointButton"
                title: page.texts.addPoint
                icon: "sf:plus"
                style: "ghost"
                size: "small"
                onClicked: page.focusModel.field = "point:" + page.plan.addPointId()
            }
            StyledText {
                Layout.fillWidth: true
                Layout.topMargin: 6
                Layout.leftMargin: 21
                wrapMode: Text.Wrap
                textStyle: "textCaption"
                color: Theme.colors.tertiaryLabelToken
                text: page.texts.pointsHint
            }
        }
        Item {
            objectName: "nextPart"
            Layout.fillWidth: true
            Layout.topMargin: 12
            visible: page.part.nextId !== ""
            implicitHeight: next.implicitHeight
            Accessible.role: Accessible.Button
            Accessible.name: page.part.nextTitle + (page.part.nextLength !== "" ? ", " + page.part.nextLength : "")
            Accessible.onPressAction: page.plan.selectPart(page.part.nextId)
            RowLayout {
                id: next
                width: parent.width
                spacing: 10
                StyledText {
                    textStyle: "textLargeTitle"
                    color: Theme.colors.tertiaryLabelToken
                    text: page.part.nextTitle
                    textFormat: Text.PlainText
                    // A long title takes more lines rather than being cut.
                    wrapMode: Text.Wrap
                    Layout.maximumWidth: next.width - 80
                    Accessible.ignored: true
                }
                Tag {
                    visible: page.part.nextLength !== ""
                    label: page.part.nextLength
                }
                Item { Layout.fillWidth: true }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: page.plan.selectPart(page.part.nextId)
            }
        }
    }
}
