import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Corvane.Navigation
import Corvane.Plan.Shared
import Corvane.NewEpisode

// The new-episode page in the window's frame: the heading, the three doors (record now, bring a
// recording, research a topic) and the open door's panel under them. Files dropped anywhere on
// the page are brought in. Every action goes to the page's model; the episode it makes opens at
// the stage that fits the door.
PlaceFrame {
    id: screen
    objectName: "newEpisodeScreen"
    required property NewEpisodePage page
    readonly property NewEpisodeData model: page.data
    readonly property var texts: page.texts
    // NewEpisodeData.Mode: choose, bring, research; NewEpisodeData.Kind: importing, failed, ready.
    readonly property int mode: model ? model.mode : 0
    readonly property bool failed: model ? model.stateKind === 1 : false
    onModeChanged: scroller.revealing = mode !== 0

    toolbar: [
        StyledText {
            objectName: "pageTitle"
            textStyle: "textTitle2"
            color: Theme.colors.labelToken
            text: screen.texts.title
        },
        Item { Layout.fillWidth: true }
    ]

    Flickable {
        id: scroller
        objectName: "newEpisodeScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 112
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // A door opened in a short window brings its panel into sight, its top first, once the
        // page has laid it out.
        property bool revealing: false
        function reveal() {
            if (!revealing) return
            revealing = false
            const panel = screen.mode === 1 ? bringPanel : researchForm
            const top = column.y + panel.y - 24
            const wanted = Math.min(top, column.y + panel.y + panel.height + 56 - height)
            if (wanted > contentY) contentY = Math.min(wanted, Math.max(0, contentHeight - height))
        }

        Column {
            id: column
            onPositioningComplete: scroller.reveal()
            x: 72
            y: 56
            // The page lays out in the width the Producer panel lying over its trailing edge leaves.
            width: Math.max(0, Math.min(760, scroller.width - x - 24 - screen.covered))
            spacing: 26

            Column {
                objectName: "header"
                width: parent.width
                spacing: 6
                StyledText {
                    objectName: "headerTitle"
                    textStyle: "textDisplay"
                    color: Theme.colors.labelToken
                    text: screen.texts.title
                }
                StyledText {
                    objectName: "headerSubtitle"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    textStyle: "textBodyLarge"
                    color: Theme.colors.secondaryLabelToken
                    text: screen.texts.subtitle
                }
            }

            // Three doors side by side, or two to a row where the width left is narrow.
            Grid {
                objectName: "doors"
                width: parent.width
                spacing: 12
                columns: width >= 640 ? 3 : 2
                readonly property real doorWidth: (width - (columns - 1) * spacing) / columns
                StartDoor {
                    objectName: "recordDoor"
                    width: parent.doorWidth
                    icon: "mic.fill"
                    tint: Theme.colors.record
                    wash: Theme.colors.recordSoft
                    title: screen.texts.recordTitle
                    detail: screen.texts.recordDetail
                    chosen: false
                    arrow: true
                    onActivated: screen.page.recordNow()
                }
                StartDoor {
                    objectName: "bringDoor"
                    width: parent.doorWidth
                    icon: "arrow.down.doc.fill"
                    tint: Theme.colors.accentToken
                    wash: Theme.colors.accentSoft
                    title: screen.texts.bringTitle
                    detail: screen.texts.bringDetail
                    chosen: screen.mode === 1
                    onActivated: screen.model.choose(1)
                }
                StartDoor {
                    objectName: "researchDoor"
                    width: parent.doorWidth
                    icon: "text.magnifyingglass"
                    tint: Theme.colors.success
                    wash: Theme.colors.successSoft
                    title: screen.texts.researchTitle
                    detail: screen.texts.researchDetail
                    chosen: screen.mode === 2
                    onActivated: screen.model.choose(2)
                }
            }

            BringPanel {
                id: bringPanel
                objectName: "bringPanel"
                visible: screen.mode === 1
                width: parent.width
                model: screen.model
                texts: screen.texts
                onBring: (urls) => screen.page.bring(urls)
            }

            ResearchForm {
                id: researchForm
                objectName: "researchForm"
                visible: screen.mode === 2
                width: parent.width
                ask: screen.model.ask
                researching: screen.model.isResearching
                searches: screen.model.searches
                hosted: screen.model.hosted
                free: screen.model.free
                problem: screen.model.problem
                ideas: screen.model.ideas
                onResearch: screen.page.research()
                onSettings: screen.page.openSettings()
                onAddFiles: notesChooser.open()
                onUseIdea: (idea) => screen.model.useIdea(idea)
                onTopicEdited: (text) => screen.model.setTopic(text)
                onFormatChosen: (format) => screen.model.setFormat(format)
                onMinutesChosen: (minutes) => screen.model.setMinutes(minutes)
                onDeepChosen: (deep) => screen.model.setDeep(deep)
                onPlaceToggled: (place) => screen.model.togglePlace(place)
                onGuestEdited: (text) => screen.model.setGuest(text)
                onFileRemoved: (index) => screen.model.removeFile(index)
            }

            ProblemNote {
                objectName: "chooseProblem"
                visible: screen.mode === 0 && screen.failed
                width: Math.min(implicitWidth, parent.width)
                message: screen.model.failure
            }
        }
    }

    // Files dragged over the page open the bring door; dropped ones are brought in.
    DropArea {
        objectName: "newEpisodeDrop"
        anchors.fill: scroller
        onEntered: (drag) => {
            screen.model.hovering(true)
            drag.accepted = drag.hasUrls
        }
        onExited: screen.model.hovering(false)
        onDropped: (drop) => {
            const taken = drop.hasUrls && screen.page.drop(drop.urls)
            drop.accepted = taken
            if (taken) drop.acceptProposedAction()
        }
    }

    QuitWait {
        anchors.fill: parent
        z: 2
    }

    FileChooser {
        id: notesChooser
        objectName: "notesChooser"
        kind: "notes"
        several: true
        nameFilters: [screen.page.noteKinds]
        onChosen: (files) => screen.model.addFiles(files)
    }
}
