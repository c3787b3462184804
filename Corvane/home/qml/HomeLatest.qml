import QtQuick
import QtQuick.Layouts
import Corvane.Design

// The latest episodes as up to three cards, as many as the row's width holds, each a share of
// the row, and the way into the whole archive.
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
    // How many cards the row holds at their least width (beside the Producer panel, two).
    readonly property int fits: Math.max(1, Math.min(3, Math.floor((width + 14) / 254)))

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
    // Each card a share of the row, placed by a Row (which leaves hidden cards out) with widths of
    // its own: a layout's shares went stale as cards were hidden and shown again with the width.
    Row {
        id: cardRow
        Layout.fillWidth: true
        spacing: 14
        readonly property real share: (width - spacing * (latest.fits - 1)) / latest.fits
        Repeater {
            model: latest.cards
            delegate: EpisodeCard {
                required property var modelData
                required property int index
                // Hidden, not remade, as the width changes.
                visible: index < latest.fits
                width: cardRow.share
                row: modelData
                onOpen: latest.open(index)
            }
        }
    }
}
