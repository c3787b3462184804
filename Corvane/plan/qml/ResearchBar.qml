import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Plan

// The row over the research board: the boards, and once there are findings how many sources the
// agent read and how many the plan cites, "Dig deeper" and "Write the script" (dimmed while any
// Producer turn runs).
RowLayout {
    id: bar
    objectName: "researchBar"
    required property PlanData plan
    required property QtObject research
    readonly property var texts: research.texts
    spacing: 6
    implicitHeight: 44

    Item { Layout.preferredWidth: 14 }
    PlanTabs {
        tab: bar.plan.tab
        texts: bar.plan.texts
        onChoose: (tab) => bar.plan.tab = tab
    }
    Tag {
        objectName: "researchTag"
        visible: bar.research.hasFindings
        label: bar.research.tag
        icon: "sf:books.vertical"
    }
    Item { Layout.fillWidth: true }
    ButtonView {
        objectName: "digDeeper"
        visible: bar.research.hasFindings
        title: bar.texts.digDeeper
        icon: "sf:magnifyingglass"
        style: "ghost"
        size: "small"
        enabled: bar.research.free
        opacity: enabled ? 1 : 0.4
        onClicked: bar.research.digDeeper()
    }
    ButtonView {
        objectName: "writeTheScript"
        visible: bar.research.hasFindings
        title: bar.texts.writeTheScript
        icon: "sf:text.alignleft"
        style: "primary"
        size: "small"
        enabled: bar.research.free
        opacity: enabled ? 1 : 0.4
        onClicked: bar.research.writeTheScript()
    }
    Item { Layout.preferredWidth: 14 }
}
