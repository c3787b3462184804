import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Package

// The episode's title and the title ideas: the chosen row is the title's field (what is typed
// stays a draft until Return or leaving the field, which rename the episode in one step, and only
// to a new title; Return also leaves the field); an idea clicked becomes the title in one step. Without a title or ideas the
// field stands alone, with "Untitled episode" as its prompt.
Column {
    id: list
    property PackageData stage
    readonly property var texts: stage ? stage.texts : ({})
    readonly property var titles: stage ? stage.titles : []
    spacing: 2

    function rename(title) { if (list.stage) list.stage.chooseTitle(title) }

    component TitleField: TextField {
        id: field
        // The typed text, or null while the field shows the title.
        property var draft: null
        readonly property string title: list.stage ? list.stage.title : ""
        readonly property string shown: draft !== null ? draft : title
        function commit() {
            if (draft === null) return
            const typed = draft
            draft = null
            // After this handler: the rename rebuilds the rows, this field's among them.
            if (typed !== title) Qt.callLater(list.rename, typed)
        }
        padding: 0
        background: null
        font: TypeScale.font("textTitle2")
        color: Theme.colors.labelToken
        placeholderText: list.texts.untitled || ""
        placeholderTextColor: Theme.colors.tertiaryLabelToken
        selectByMouse: true
        wrapMode: TextInput.Wrap
        Accessible.name: list.texts.titleField || ""
        text: shown
        onTextEdited: if (text !== shown) draft = text
        // Return ends the editing: the field lets the keyboard go, so the studio's undo keys take
        // the rename back at once instead of the field's own (empty) steps.
        onAccepted: {
            commit()
            focus = false
        }
        onActiveFocusChanged: if (!activeFocus) commit()
    }

    // No title and no ideas yet: the title's field alone.
    Item {
        visible: list.titles.length === 0
        width: list.width
        height: visible ? alone.implicitHeight + 20 : 0
        TitleField {
            id: alone
            objectName: "titleField"
            x: 12
            width: parent.width - 24
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Repeater {
        model: list.titles
        delegate: Rectangle {
            id: row
            required property string modelData
            required property int index
            readonly property bool chosen: list.stage && modelData === list.stage.title
            objectName: "titleRow" + index
            width: list.width
            height: (chosen ? field.implicitHeight : words.implicitHeight) + 20
            radius: 14
            color: chosen ? Theme.colors.fillSelected : Theme.colors.clearToken
            antialiasing: true
            Accessible.role: chosen ? Accessible.NoRole : Accessible.Button
            Accessible.name: modelData
            Accessible.selected: chosen
            Accessible.onPressAction: list.stage.chooseTitle(modelData)
            IconView {
                id: mark
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                icon: row.chosen ? "sf:largecircle.fill.circle" : "sf:circle"
                size: 13
                color: row.chosen ? Theme.colors.accentToken : Theme.colors.tertiaryLabelToken
                Accessible.ignored: true
            }
            StyledText {
                id: words
                visible: !row.chosen
                anchors { left: mark.right; leftMargin: 10; right: parent.right; rightMargin: 12
                          verticalCenter: parent.verticalCenter }
                textStyle: "textTitle2"
                color: Theme.colors.labelToken
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: row.modelData
            }
            // The chosen title is the episode's: typed over, it renames the episode.
            TitleField {
                id: field
                objectName: "titleField"
                visible: row.chosen
                anchors { left: mark.right; leftMargin: 10; right: parent.right; rightMargin: 12
                          verticalCenter: parent.verticalCenter }
            }
            MouseArea {
                enabled: !row.chosen
                anchors.fill: parent
                onClicked: list.stage.chooseTitle(row.modelData)
            }
        }
    }
}
