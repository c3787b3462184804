import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Corvane.Plan
import Corvane.Navigation
import Corvane.Plan.Shared

// The plan's research tab: the research bar, a working strip while the Producer digs or writes
// the plan for this episode, then the findings once there are some, else the research request
// (the same form the new-episode page shows).
ColumnLayout {
    id: board
    objectName: "researchBoard"
    required property PlanData plan
    readonly property QtObject research: plan.researchModel()
    spacing: 0

    ResearchBar {
        Layout.fillWidth: true
        Layout.preferredHeight: 44
        plan: board.plan
        research: board.research
    }
    Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.colors.separatorToken }
    WorkStrip {
        Layout.fillWidth: true
        visible: board.research.strip !== ""
        text: board.research.strip
    }
    Loader {
        Layout.fillWidth: true
        Layout.fillHeight: true
        sourceComponent: board.research.hasFindings ? findings : request
    }
    Component {
        id: findings
        ResearchFindings { research: board.research }
    }
    Component {
        id: request
        ScrollView {
            id: scroll
            contentWidth: availableWidth
            clip: true
            ResearchForm {
                x: 72
                y: 48
                width: Math.min(760, scroll.availableWidth - 144)
                ask: board.research.ask
                researching: board.research.researching
                searches: board.research.searches
                hosted: board.research.hosted
                free: board.research.free
                problem: board.research.problem
                ideas: board.research.ideas
                onResearch: board.research.begin()
                onSettings: board.plan.openSettings()
                onAddFiles: board.chooseFiles()
                onUseIdea: (idea) => board.research.useIdea(idea)
                onTopicEdited: (text) => board.research.setTopic(text)
                onFormatChosen: (format) => board.research.setFormat(format)
                onMinutesChosen: (minutes) => board.research.setMinutes(minutes)
                onDeepChosen: (deep) => board.research.setDeep(deep)
                onPlaceToggled: (place) => board.research.togglePlace(place)
                onGuestEdited: (text) => board.research.setGuest(text)
                onFileRemoved: (index) => board.research.removeFile(index)
            }
        }
    }
    function chooseFiles() { notesChooser.open() }
    FileChooser {
        id: notesChooser
        objectName: "notesChooser"
        kind: "notes"
        several: true
        desk: Navigation.desk
        nameFilters: [board.research.noteKinds]
        onChosen: (files) => board.research.addFiles(files)
    }
}
