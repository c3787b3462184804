import QtQuick
import Corvane.Design

// One item of the thread: the person's message as a bubble at the trailing side, a reply as
// plain running text (no markup is drawn), a change as its card, a note as quieter text.
Item {
    id: row
    property string kind
    property string text
    property string detail
    property bool canLook: false
    property bool canUndo: false
    property bool undoHint: false
    signal review()
    signal undo()

    implicitHeight: kind === "mine" ? bubble.height
                  : kind === "change" || kind === "rehearsal" ? card.height
                  : words.implicitHeight

    // The person's message. The bubble and the card are made only for rows of their kind, so a
    // reply's row (most of a thread, and a new one after every tool while a reply streams) makes
    // only its text.
    Loader {
        id: bubble
        active: row.kind === "mine"
        visible: active
        anchors.right: parent.right
        sourceComponent: Rectangle {
            width: Math.min(mine.implicitWidth, row.width - 40 - 22) + 22
            height: mine.implicitHeight + 16
            radius: 14
            color: Theme.colors.surfaceHigh
            TextEdit {
                id: mine
                x: 11
                y: 8
                width: Math.min(implicitWidth, row.width - 40 - 22)
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font: TypeScale.font("textBody")
                color: Theme.colors.labelToken
                selectionColor: Theme.colors.accentSoft
                text: row.text
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
    // A reply, or a note.
    TextEdit {
        id: words
        visible: row.kind === "reply" || row.kind === "note"
        width: row.width
        readOnly: true
        selectByMouse: row.kind === "reply"
        activeFocusOnPress: row.kind === "reply"
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        font: TypeScale.font("textBody")
        color: row.kind === "note" ? Theme.colors.secondaryLabelToken : Theme.colors.labelToken
        selectionColor: Theme.colors.accentSoft
        Accessible.role: Accessible.StaticText
        Accessible.name: shown
        // What the row shows. A reply that grows gets only its new words appended, so only its
        // last paragraph is laid out again; any other change sets the text whole.
        property string shown
        function show() {
            const wanted = visible ? row.text : ""
            if (wanted === shown)
                return
            if (shown.length > 0 && wanted.length > shown.length && length === shown.length && wanted.startsWith(shown))
                insert(length, wanted.slice(shown.length))
            else
                text = wanted
            shown = wanted
        }
        onVisibleChanged: show()
        Component.onCompleted: show()
        Connections {
            target: row
            function onTextChanged() { words.show() }
        }
    }
    // A change, or a rehearsal's result.
    Loader {
        id: card
        active: row.kind === "change" || row.kind === "rehearsal"
        visible: active
        width: row.width
        height: item ? item.implicitHeight : 0
        sourceComponent: ChangeCard {
            title: row.text
            detail: row.detail
            canLook: row.kind === "change" && row.canLook
            canUndo: row.kind === "change" && row.canUndo
            undoHint: row.kind === "change" && row.undoHint
            onReview: row.review()
            onUndo: row.undo()
        }
    }
}
