import QtQuick
import QtQuick.Layouts
import Corvane.Design

// Every episode of the show with a search over titles and what was said; the said hits above
// the episodes they came from. The card is as tall as what it holds, up to `most`; beyond that
// its list scrolls, and only the rows in sight are made (an archive of hundreds stays quick to
// show and to search).
Rectangle {
    id: archive
    objectName: "homeArchive"
    property QtObject home
    // The tallest the card may be: the room the page has for it.
    property real most: 100000
    readonly property var texts: home ? home.texts : ({})
    // How many hits in what was said are shown.
    readonly property int saidCount: home ? home.saidCount : 0

    implicitHeight: Math.min(18 + column.implicitHeight + 12 + list.contentHeight + 18, most)
    radius: 20
    antialiasing: true
    color: Theme.colors.surface

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 18 }
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            StyledText {
                textStyle: "textTitle2"
                color: Theme.colors.labelToken
                text: archive.texts.allEpisodesTitle || ""
            }
            Tag {
                objectName: "archiveCount"
                label: archive.home ? archive.home.count : ""
                tone: "neutral"
            }
            Item { Layout.fillWidth: true }
            ButtonView {
                objectName: "backToStudio"
                title: archive.texts.backToStudio || ""
                style: "ghost"
                size: "small"
                onClicked: archive.home.backToStudio()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: search.implicitHeight + 16
            radius: 14
            antialiasing: true
            color: Theme.colors.surfaceRaised
            RowLayout {
                id: search
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 12; rightMargin: 12 }
                spacing: 8
                IconView {
                    Layout.preferredWidth: 12
                    Layout.preferredHeight: 12
                    icon: "sf:magnifyingglass"
                    size: 12
                    color: Theme.colors.tertiaryLabelToken
                    Accessible.ignored: true
                }
                TextInput {
                    id: field
                    objectName: "archiveSearch"
                    Layout.fillWidth: true
                    font: TypeScale.font("textBodyLarge")
                    color: Theme.colors.labelToken
                    selectionColor: Theme.colors.accentSoft
                    clip: true
                    text: archive.home ? archive.home.query : ""
                    onTextChanged: if (archive.home && text !== archive.home.query) archive.home.query = text
                    Accessible.role: Accessible.EditableText
                    Accessible.name: archive.texts.searchEpisodes || ""
                    StyledText {
                        anchors.fill: parent
                        visible: field.text === ""
                        textStyle: "textBodyLarge"
                        color: Theme.colors.tertiaryLabelToken
                        text: archive.texts.searchPrompt || ""
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
    ListView {
        id: list
        objectName: "archiveList"
        anchors { left: parent.left; right: parent.right; top: column.bottom; bottom: parent.bottom; margins: 18; topMargin: 12 }
        clip: true
        spacing: 2
        boundsBehavior: Flickable.StopAtBounds
        // A keystroke that changes the rows found removes or inserts only those, and hands the
        // rows that go to the ones that come instead of making them anew.
        reuseItems: true
        // Only the rows in sight are made: the rows a query leaves out are destroyed at the list's
        // next layout (it keeps none in its pool), so rows made ahead of sight made that frame
        // cost the main thread a third more.
        cacheBuffer: 0
        model: archive.home ? archive.home.archive : null
        header: ColumnLayout {
            width: list.width
            spacing: 6
            ColumnLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: archive.saidCount > 0 ? 6 : 0
                visible: archive.saidCount > 0
                spacing: 6
                StyledText {
                    textStyle: "textMicro"
                    color: Theme.colors.tertiaryLabelToken
                    text: archive.texts.saidInEpisode || ""
                }
                Repeater {
                    // As many rows as a search finds at most, made once: new hits only change
                    // the texts of the rows whose hit changed.
                    model: archive.home ? archive.home.said : null
                    delegate: SaidRow {
                        required property int index
                        required property bool shown
                        required quote
                        required detail
                        Layout.fillWidth: true
                        visible: shown
                        onOpen: archive.home.hear(index)
                    }
                }
            }
            StyledText {
                visible: archive.saidCount > 0
                Layout.bottomMargin: 2
                textStyle: "textMicro"
                color: Theme.colors.tertiaryLabelToken
                text: archive.texts.episodes || ""
            }
        }
        delegate: ArchiveRow {
            required property int index
            required row
            width: list.width
            onOpen: archive.home.openArchive(index)
        }
    }
}
