import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Plan
import Corvane.Record

// The plan stage: the research board or the script board, the board kept in step with the
// router's requests and the desk. The script board is the bar, the rehearsal strip while a
// rehearsal runs, and the outline beside the part page; when it goes, the part is stored and a
// rehearsal cancelled. `record` hands a part (or none, "") on to the record stage.
Item {
    id: screen
    objectName: "planScreen"
    required property PlanData plan
    property QtObject router: null
    property QtObject desk: null
    signal record(string part)

    PlanFocus {
        id: planFocus
        objectName: "planFocus"
        plan: screen.plan
    }

    Component.onCompleted: plan.appear(router, desk)
    Component.onDestruction: plan.disappear()
    Connections {
        target: screen.plan
        function onCoachChanged() { if (screen.plan.rewriting) planFocus.field = "" }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: screen.plan.tab === 1 ? scriptBoard : researchBoard
    }
    Component {
        id: researchBoard
        ResearchBoard { plan: screen.plan }
    }
    Component {
        id: scriptBoard
        ColumnLayout {
            spacing: 0
            Component.onDestruction: {
                planFocus.field = ""
                screen.plan.leave()
            }
            PlanBar {
                Layout.fillWidth: true
                Layout.preferredHeight: 44
                plan: screen.plan
                onRecord: screen.record(screen.plan.recordThis())
            }
            Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.colors.separatorToken }
            RecordStrip {
                Layout.fillWidth: true
                visible: screen.plan.rehearsalPhase !== 0
                text: screen.plan.texts.rehearsing
                hearingText: screen.plan.texts.listeningBack
                hearing: screen.plan.rehearsalPhase === 2
                onDone: screen.plan.endRehearsal()
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0
                PlanOutline {
                    Layout.preferredWidth: 268
                    Layout.fillHeight: true
                    plan: screen.plan
                    onMade: planFocus.field = "title"
                }
                Rectangle { Layout.preferredWidth: 1; Layout.fillHeight: true; color: Theme.colors.separatorToken }
                PartPage {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    plan: screen.plan
                    focusModel: planFocus
                }
            }
        }
    }
}
