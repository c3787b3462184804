import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Clips

// The row of clip cards: the selected one on the accent's soft fill, each popping when it is
// picked or unpicked, entering one after another.
Flickable {
    id: row
    property ClipsData clips
    readonly property var cards: clips ? clips.cards : []
    readonly property bool overflows: cardsRow.width > width + 1
    contentWidth: cardsRow.width
    contentHeight: cardsRow.height
    // Where the cards run on past the row a scroll bar under them says so.
    implicitHeight: cardsRow.height + (overflows ? 14 : 0)
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.horizontal: ScrollBar { policy: row.overflows ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

    Row {
        id: cardsRow
        spacing: 14
        Repeater {
            // By count: a card is made again only when the number of clips changes, so the
            // pops and entrances follow the cards and not every change of the episode.
            model: row.clips ? row.clips.cardCount : 0
            delegate: Enter {
                id: entry
                required property int index
                readonly property var card: row.cards[index] || ({})
                preset: "fadeUp"
                delay: index * 0.08
                width: shown.width
                height: shown.height
                React {
                    id: shown
                    preset: "pop"
                    value: entry.card.picked || false
                    width: body.width + 10
                    height: body.implicitHeight + 10
                    Accessible.role: Accessible.Button
                    Accessible.name: entry.card.title || ""
                    Accessible.selected: entry.card.current || false
                    Accessible.onPressAction: row.clips.openClip(entry.card.id)
                    Rectangle {
                        width: shown.width
                        height: shown.height
                        radius: 20
                        antialiasing: true
                        color: Theme.colors[entry.card.current ? "accentSoft" : "clearToken"]
                    }
                    ClipCard {
                        id: body
                        objectName: "clipCard" + entry.index
                        x: 5
                        y: 5
                        title: entry.card.title || ""
                        start: entry.card.start || ""
                        length: entry.card.length || ""
                        score: entry.card.score || ""
                        hook: entry.card.hook || ""
                        palette: entry.card.palette || "midnight"
                        font: entry.card.font || ""
                        picked: entry.card.picked || false
                        onOpen: row.clips.openClip(entry.card.id)
                    }
                }
            }
        }
    }
}
