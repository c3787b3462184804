import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Plan.Shared

// The research request: a one-line topic, the episode's format and length, how deep to dig,
// where to look (with the notes files when the user's own notes are among the places), a guest
// for an interview, and the button that starts the research. The host keeps the request (`ask`:
// topic, topicBlank, format, minutes, deep, places, guest, files) and hears every edit; the form
// keeps only whether the user has tried to start.
Column {
    id: form
    objectName: "researchForm"
    property var ask: ({})
    property bool researching: false
    property bool searches: true
    property bool hosted: false
    property bool free: true
    property string problem
    property var ideas: []
    signal research()
    signal settings()
    signal addFiles()
    signal useIdea(string idea)
    signal topicEdited(string text)
    signal formatChosen(int format)
    signal minutesChosen(int minutes)
    signal deepChosen(bool deep)
    signal placeToggled(int place)
    signal guestEdited(string text)
    signal fileRemoved(int index)

    readonly property var texts: ResearchFormTexts.texts
    // Brief's formats (solo, co-host, interview, story) and places (web, papers, news, notes).
    readonly property int interview: 2
    readonly property int notes: 3
    readonly property var places: ask.places || []
    readonly property bool topicBlank: ask.topicBlank === undefined ? true : ask.topicBlank
    property bool submitted: false
    spacing: 26

    function go() {
        form.submitted = true
        if (!form.topicBlank && form.free && form.searches && !form.researching) form.research()
    }

    component Group: Column {
        property string title
        spacing: 8
        StyledText {
            textStyle: "textMicro"
            color: Theme.colors.tertiaryLabelToken
            text: parent.title
        }
    }
    component Field: TextField {
        padding: 0
        topPadding: 12
        bottomPadding: 12
        leftPadding: 14
        rightPadding: 14
        color: Theme.colors.labelToken
        placeholderTextColor: Theme.colors.tertiaryLabelToken
        selectByMouse: true
        background: Rectangle {
            radius: 14
            color: Theme.colors.surfaceRaised
        }
    }

    Column {
        width: form.width
        spacing: 6
        StyledText {
            textStyle: "textLargeTitle"
            color: Theme.colors.labelToken
            text: form.texts.formTitle
        }
        StyledText {
            width: parent.width
            wrapMode: Text.WordWrap
            textStyle: "textBodyLarge"
            color: Theme.colors.secondaryLabelToken
            text: form.texts.formSubtitle
        }
    }

    Column {
        width: form.width
        spacing: 6
        Field {
            objectName: "researchTopic"
            width: parent.width
            font: TypeScale.font("textTitle")
            placeholderText: form.texts.topicPlaceholder
            Accessible.name: form.texts.topicLabel
            text: form.ask.topic || ""
            onTextEdited: form.topicEdited(text)
            onAccepted: form.go()
        }
        StyledText {
            objectName: "topicFirst"
            visible: form.submitted && form.topicBlank
            textStyle: "textCaption"
            color: Theme.colors.destructive
            text: form.texts.topicFirst
        }
    }

    Group {
        title: form.texts.formatGroup
        Row {
            spacing: 6
            Repeater {
                model: [form.texts.solo, form.texts.cohost, form.texts.interview, form.texts.story]
                delegate: FormChoice {
                    required property string modelData
                    required property int index
                    wide: true
                    title: modelData
                    chosen: form.ask.format === index
                    onChoose: form.formatChosen(index)
                }
            }
        }
    }

    // The length and the depth side by side, the depth below where the form is narrow.
    WrapStack {
        width: form.width
        spacing: 32
        lineSpacing: 18
        Group {
            title: form.texts.lengthGroup
            Row {
                spacing: 6
                Repeater {
                    model: [15, 30, 45, 60]
                    delegate: FormChoice {
                        required property int modelData
                        title: form.texts.minutesChoice.arg(modelData)
                        chosen: form.ask.minutes === modelData
                        onChoose: form.minutesChosen(modelData)
                    }
                }
            }
        }
        Group {
            title: form.texts.depthGroup
            Row {
                spacing: 6
                FormChoice {
                    title: form.texts.quick
                    chosen: form.ask.deep === false
                    onChoose: form.deepChosen(false)
                }
                FormChoice {
                    title: form.texts.deep
                    chosen: form.ask.deep === true
                    onChoose: form.deepChosen(true)
                }
            }
        }
    }

    Group {
        width: form.width
        title: form.texts.placesGroup
        WrapStack {
            width: parent.width
            spacing: 6
            lineSpacing: 6
            Repeater {
                model: [["globe", form.texts.web], ["graduationcap", form.texts.papers],
                        ["newspaper", form.texts.news], ["doc.text", form.texts.notes]]
                delegate: PlaceChip {
                    required property var modelData
                    required property int index
                    icon: modelData[0]
                    title: modelData[1]
                    on: form.places.indexOf(index) >= 0
                    onToggle: form.placeToggled(index)
                }
            }
        }
        // The notes files, while the user's own notes are among the places.
        Column {
            objectName: "attachments"
            visible: form.places.indexOf(form.notes) >= 0
            width: parent.width
            topPadding: 4
            spacing: 8
            WrapStack {
                visible: (form.ask.files || []).length > 0
                width: parent.width
                spacing: 6
                lineSpacing: 6
                Repeater {
                    model: form.ask.files || []
                    delegate: NoteFileChip {
                        required property string modelData
                        required property int index
                        name: modelData
                        removeText: form.texts.remove
                        onRemove: form.fileRemoved(index)
                    }
                }
            }
            Row {
                spacing: 10
                ButtonView {
                    anchors.verticalCenter: parent.verticalCenter
                    title: form.texts.addFiles
                    icon: "sf:plus"
                    style: "ghost"
                    size: "small"
                    onClicked: form.addFiles()
                }
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: "textCaption"
                    color: Theme.colors.tertiaryLabelToken
                    text: form.texts.filesCaption
                }
            }
        }
    }

    Field {
        objectName: "researchGuest"
        visible: form.ask.format === form.interview
        width: form.width
        font: TypeScale.font("textBody")
        placeholderText: form.texts.guestPlaceholder
        Accessible.name: form.texts.guestLabel
        text: form.ask.guest || ""
        onTextEdited: form.guestEdited(text)
    }

    // The go row: the reading line while research runs, else the button, or the agent note when
    // the brain cannot search the web.
    Item {
        width: form.width
        implicitHeight: form.researching ? reading.implicitHeight
                        : form.searches ? goButton.implicitHeight : agentNote.implicitHeight
        Row {
            id: reading
            visible: form.researching
            spacing: 10
            Accessible.role: Accessible.StaticText
            Accessible.name: form.texts.reading
            Spinner {
                anchors.verticalCenter: parent.verticalCenter
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: "textBody"
                color: Theme.colors.secondaryLabelToken
                text: form.texts.reading
                Accessible.ignored: true
            }
        }
        ButtonView {
            id: goButton
            objectName: "researchThis"
            visible: !form.researching && form.searches
            enabled: form.free
            opacity: form.free ? 1 : 0.4
            title: form.texts.researchThis
            icon: "sf:magnifyingglass"
            style: "primary"
            size: "large"
            onClicked: form.go()
        }
        StyledText {
            visible: goButton.visible
            anchors { left: goButton.right; leftMargin: 12; verticalCenter: goButton.verticalCenter }
            textStyle: "textCaption"
            color: Theme.colors.tertiaryLabelToken
            text: form.hosted ? form.texts.onHosted : form.texts.onAgent
        }
        NeedsAgentNote {
            id: agentNote
            visible: !form.researching && !form.searches
            width: parent.width
            message: form.ask.onlyNotes ? form.texts.notesNeedAgent : form.texts.needsAgent
            settingsText: form.texts.chooseInSettings
            onSettings: form.settings()
        }
    }

    ProblemNote {
        objectName: "researchProblem"
        visible: form.problem !== ""
        width: Math.min(implicitWidth, form.width)
        message: form.problem
    }

    Column {
        objectName: "ideas"
        visible: form.ideas.length > 0
        width: form.width
        spacing: 8
        Rectangle {
            width: parent.width
            height: 0.5
            color: Theme.colors.separatorToken
        }
        StyledText {
            textStyle: "textMicro"
            color: Theme.colors.tertiaryLabelToken
            text: form.texts.ideasLabel
        }
        Repeater {
            model: form.ideas
            delegate: IdeaRow {
                required property string modelData
                width: form.width
                idea: modelData
                onUse: form.useIdea(modelData)
            }
        }
    }
}
