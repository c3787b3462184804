import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Plan
import Corvane.Plan.Shared

// The row over the script board: the boards, the plan's spoken length, the prompter's mode and
// the coach's actions; "Record this" asks the screen through `record`. The actions end `covered`
// points short of the trailing edge, clear of the Producer panel lying over it.
RowLayout {
    id: bar
    objectName: "planBar"
    required property PlanData plan
    property real covered: 0
    readonly property var texts: plan.texts
    signal record()
    spacing: 6
    implicitHeight: 44

    Item { Layout.preferredWidth: 14 }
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
    Item { Layout.fillWidth: true }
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
    Item { Layout.preferredWidth: 14 + bar.covered }
}
