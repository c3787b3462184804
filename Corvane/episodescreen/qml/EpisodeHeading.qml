import QtQuick
import QtQuick.Controls
import Corvane.Design

// The episode's title field over its caption ("Corvane · 12:34"). What is typed stays a draft
// until Return or leaving the field, which rename the episode once, and only to a new title.
Column {
    id: heading
    objectName: "episodeHeading"
    property string title
    property string caption
    property string label
    property string prompt
    // The typed text, or null while the field shows the title.
    property var draft: null
    signal rename(string text)
    spacing: 1

    function commit() {
        if (heading.draft === null) return
        const text = heading.draft
        heading.draft = null
        if (text !== heading.title) heading.rename(text)
    }

    // The title out of editing (or the prompt, while it has none). Where one line holds too little
    // of it, it takes two and the caption gives way to it, so that no word is cut short.
    readonly property string shownTitle: field.text !== "" ? field.text : heading.prompt
    readonly property bool twoLines: titleMeasure.advanceWidth(shownTitle) > width
    FontMetrics {
        id: titleMeasure
        font: TypeScale.font("textHeadline")
    }

    TextField {
        id: field
        objectName: "episodeTitle"
        width: heading.width
        height: heading.twoLines && !activeFocus ? 2 * TypeScale.lineHeight("textHeadline") : implicitHeight
        padding: 0
        background: null
        font: TypeScale.font("textHeadline")
        // Out of editing, the title reads from its start and wraps where its room ends (the
        // field alone would show its end, cut off mid-letter); while editing, the field draws it.
        color: activeFocus ? Theme.colors.labelToken : "transparent"
        placeholderText: activeFocus ? heading.prompt : ""
        placeholderTextColor: Theme.colors.tertiaryLabelToken
        selectByMouse: true
        Accessible.name: heading.label
        readonly property string shown: heading.draft !== null ? heading.draft : heading.title
        text: shown
        onTextEdited: if (text !== shown) heading.draft = text
        onAccepted: heading.commit()
        onActiveFocusChanged: if (!activeFocus) heading.commit()

        StyledText {
            objectName: "episodeTitleShown"
            anchors.fill: parent
            visible: !field.activeFocus
            textStyle: "textHeadline"
            color: field.text !== "" ? Theme.colors.labelToken : Theme.colors.tertiaryLabelToken
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: heading.shownTitle
        }
    }
    StyledText {
        objectName: "episodeCaption"
        width: heading.width
        visible: !heading.twoLines || field.activeFocus
        textStyle: "textCaption"
        color: Theme.colors.tertiaryLabelToken
        maximumLineCount: 1
        elide: Text.ElideRight
        text: heading.caption
    }
}
