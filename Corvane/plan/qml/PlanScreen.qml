import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Plan
import Corvane.Record

// The plan stage: the research board or the script board, the board kept in step with the
// router's requests and the desk. Each board is made the first time it is shown and then kept, so
// a switch only shows the other. The script board is the bar, the rehearsal strip while a
// rehearsal runs, and the outline beside the part page; when it is left (for the research board,
// or with the screen), the part is stored and a rehearsal cancelled. `record` hands a part (or
// none, "") on to the record stage. `covered` is how much of the screen's trailing edge the
// Producer panel lies over; the bar keeps its actions clear of it and the part page lays out in
// what is left.
Item {
    id: screen
    objectName: "planScreen"
    required property PlanData plan
    property QtObject router: null
    property QtObject desk: null
    property real covered: 0
    signal record(string part)

    // A board made the first time it is wanted and kept after.
    component KeptBoard: Loader {
        property bool wanted: false
        anchors.fill: parent
        active: false
        visible: wanted
        onWantedChanged: if (wanted) active = true
        Component.onCompleted: if (wanted) active = true
    }

    function leaveScript() {
        planFocus.field = ""
        screen.plan.leave()
    }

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
        function onTabChanged() { if (screen.plan.tab !== 1 && scriptPage.active) screen.leaveScript() }
    }

    KeptBoard {
        wanted: screen.plan.tab === 0
        sourceComponent: ResearchBoard { plan: screen.plan }
    }
    KeptBoard {
        id: scriptPage
        wanted: screen.plan.tab === 1
        sourceComponent: ColumnLayout {
            spacing: 0
            Component.onDestruction: screen.leaveScript()
            PlanBar {
                Layout.fillWidth: true
                plan: screen.plan
                covered: screen.covered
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
                    covered: screen.covered
                }
            }
        }
    }
}
