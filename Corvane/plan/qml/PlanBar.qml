import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Plan
import Corvane.Plan.Shared

// The bar over the script board: the boards and the plan's spoken length, then the prompter's
// mode and the coach's actions; "Record this" asks the screen through `record`. The actions end
// `covered` points short of the trailing edge, clear of the Producer panel lying over it; where
// the two groups do not fit beside each other in what is left, the actions go to a second row.
Item {
    id: bar
    objectName: "planBar"
    required property PlanData plan
    property real covered: 0
    readonly property var texts: plan.texts
    readonly property real margin: 14
    readonly property bool oneRow: leading.implicitWidth + actions.implicitWidth + 6 + 2 * margin + covered <= width
    signal record()
    implicitHeight: oneRow ? 44 : 88

    RowLayout {
        id: leading
        x: bar.margin
        height: 44
        spacing: 6
        PlanTabs {
            tab: bar.plan.tab
            texts: bar.texts
            onChoose: (tab) => bar.plan.tab = tab
        }
        Tag {
            objectName: "planLength"
            visible: bar.plan.readAloudText !== ""
            label: bar.plan.readAloudText
        }
    }
    RowLayout {
        id: actions
        x: bar.width - bar.margin - bar.covered - width
        y: bar.oneRow ? 0 : 44
        height: 44
        spacing: 6
        ModeSwitch {
            mode: bar.plan.mode
            onChoose: (mode) => bar.plan.mode = mode
        }
        ButtonView {
            objectName: "rewriteButton"
            title: bar.texts.rewrite
            icon: "sf:arrow.triangle.2.circlepath"
            style: "ghost"
            size: "small"
            enabled: bar.plan.canRewrite
            opacity: enabled ? 1 : 0.4
            onClicked: bar.plan.startRewrite()
        }
        ButtonView {
            objectName: "rehearseButton"
            title: bar.texts.rehearse
            icon: "sf:play.circle"
            style: "secondary"
            size: "small"
            enabled: bar.plan.rehearsalPhase === 0
            opacity: enabled ? 1 : 0.4
            onClicked: bar.plan.startRehearsal()
        }
        ButtonView {
            objectName: "recordThisButton"
            title: bar.texts.recordThis
            icon: "sf:arrow.right"
            style: "primary"
            size: "small"
            onClicked: bar.record()
        }
    }
}
