import QtQuick
import Corvane.Design
import Corvane.Producer

// The panel's content: the header with the Producer's mark and the brain in use, what the
// Producer sees, the thread of the place on screen with its working row, the suggestions and
// the composer.
Item {
    id: view
    objectName: "producerView"
    property QtObject producer: ProducerViews.producer
    readonly property bool working: producer ? producer.isWorking : false

    // The thread of the place on screen is loaded when the panel shows and when the place changes.
    readonly property string shownKey: producer ? producer.shownKey : ""
    onShownKeyChanged: if (producer) producer.load(shownKey)
    Component.onCompleted: if (producer) producer.load(shownKey)

    // The header.
    Item {
        id: header
        width: view.width
        height: 44
        Loop {
            id: mark
            objectName: "producerMark"
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            preset: "pulse"
            active: view.working
            Rectangle {
                width: 20
                height: 20
                radius: 10
                color: Theme.colors.accentSoft
                IconView {
                    anchors.centerIn: parent
                    icon: "sf:waveform"
                    size: 10
                    weight: Font.Bold
                    color: Theme.colors.accentToken
                }
            }
        }
        StyledText {
            anchors { left: mark.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
            textStyle: "textHeadline"
            text: "Producer"
        }
        // Once the agents have been looked for (just after the window's first frame): before, it
        // would say "Not set up" of a brain that is only not yet found.
        Tag {
            objectName: "producerBrain"
            anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
            visible: view.producer !== null && view.producer.looked
            label: view.producer ? view.producer.brainName : ""
            icon: view.producer && view.producer.brainHosted ? "sf:cloud" : "sf:desktopcomputer"
            tone: view.producer && view.producer.brainHosted ? "accent" : "neutral"
        }
    }
    // What the Producer sees.
    Row {
        id: scope
        anchors { top: header.bottom; left: parent.left; leftMargin: 14; right: parent.right; rightMargin: 14 }
        height: seen.implicitHeight + 10
        spacing: 6
        IconView {
            y: (seen.implicitHeight - height) / 2
            icon: "sf:scope"
            size: 10
            color: Theme.colors.tertiaryLabelToken
        }
        StyledText {
            id: seen
            objectName: "producerScope"
            width: scope.width - 16
            textStyle: "textCaption"
            color: Theme.colors.tertiaryLabelToken
            maximumLineCount: 1
            elide: Text.ElideRight
            // Said only once what the Producer sees is known.
            readonly property string context: view.producer ? view.producer.context : ""
            text: context !== "" ? "Sees: " + context : ""
        }
    }
    Rectangle {
        id: divider
        anchors { top: scope.bottom; left: parent.left; right: parent.right }
        height: 0.5
        color: Theme.colors.separatorToken
    }

    // Where the thread runs on past the panel a scroll bar says so (not while the panel is being
    // laid out and the thread has no height yet). The bar is made or let go once `active` is
    // written: made while it is being written, tied to the thread, it moved the thread's sizes
    // that `active` reads, which Qt reported as a binding loop.
    Loader {
        active: thread.height > 0 && thread.contentHeight > thread.height + 1
        function load() {
            if (active)
                setSource("ThreadScrollBar.qml", {flickable: thread})
            else
                source = ""
        }
        onActiveChanged: Qt.callLater(load)
        Component.onCompleted: load()
    }
    // The thread, newest at the bottom; it stays at the bottom while rows come and replies grow.
    ListView {
        id: thread
        objectName: "producerThread"
        anchors { top: divider.bottom; left: parent.left; right: parent.right; bottom: suggestions.top }
        clip: true
        spacing: 14
        topMargin: 14
        bottomMargin: 14
        leftMargin: 14
        rightMargin: 14
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        property bool pinned: true
        onMovementEnded: pinned = atYEnd
        onContentHeightChanged: if (pinned) Qt.callLater(thread.positionViewAtEnd)
        onHeightChanged: if (pinned) Qt.callLater(thread.positionViewAtEnd)
        model: ProducerItems {
            id: items
            producer: view.producer
            onCountChanged: if (thread.pinned) Qt.callLater(thread.positionViewAtEnd)
        }
        delegate: ProducerItemView {
            required property int index
            // The row's own properties, filled from the model by name.
            required kind
            required text
            required detail
            required canLook
            required canUndo
            required undoHint
            width: thread.width - 28
            onReview: items.review(index)
            onUndo: items.undo(index)
        }
        footer: Item {
            width: thread.width - 28
            height: view.working ? workingRow.height + 14 : 0
            opacity: view.working ? 1 : 0
            Behavior on opacity { SpringMotion { response: 0.2; dampingFraction: 1 } }
            Row {
                id: workingRow
                objectName: "producerWorking"
                y: 14
                spacing: 6
                visible: view.working
                Spinner {
                    anchors.verticalCenter: parent.verticalCenter
                }
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: "textCaption"
                    color: Theme.colors.tertiaryLabelToken
                    maximumLineCount: 1
                    text: view.producer ? view.producer.step : ""
                }
            }
        }
    }
    ProducerSuggestions {
        id: suggestions
        anchors { left: parent.left; right: parent.right; bottom: composer.top }
        suggestions: view.producer ? view.producer.suggestions : []
        onPicked: (text) => view.producer.draft = text
    }
    ProducerComposer {
        id: composer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        producer: view.producer
    }
}
