import QtQuick
import QtQuick.Layouts
import Corvane.Design

// The latest episodes as up to three cards, each a third of the row, and the way into the
// whole archive.
ColumnLayout {
    id: latest
    objectName: "homeLatest"
    property var texts: ({})
    // The cards as the home page gives them (EpisodeRowText::card and the package's url).
    property var cards: []
    property string allEpisodes
    signal open(int index)
    signal showAll()
    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        StyledText {
            textStyle: "textMicro"
            color: Theme.colors.tertiaryLabelToken
            text: latest.texts.episodes || ""
        }
        Item { Layout.fillWidth: true }
        ButtonView {
            objectName: "allEpisodesButton"
            title: latest.allEpisodes
            icon: "sf:tray.full"
            style: "ghost"
            size: "small"
            onClicked: latest.showAll()
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 14
        Repeater {
            model: latest.cards
            delegate: EpisodeCard {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.minimumWidth: 0
                row: modelData
                onOpen: latest.open(index)
            }
        }
        // Placeholders keep each card a third of the row.
        Repeater {
            model: Math.max(0, 3 - latest.cards.length)
            delegate: Item {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 1
            }
        }
    }
}
