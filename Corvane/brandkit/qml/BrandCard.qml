import QtQuick
import Corvane.Design

// The look of the brand kit's cards: a column on the surface colour in a rounded rectangle with
// a hairline edge, padded 18 on every side, entering with a rise after `delay` seconds.
Enter {
    id: card
    property real spacing: 10
    default property alias items: column.data
    preset: "fadeUp"
    height: column.implicitHeight + 36

    Rectangle {
        width: card.width
        height: card.height
        radius: 20
        color: Theme.colors.surface
        // The page's panel is the same colour: a hairline keeps the card apart from it.
        border.width: 1
        border.color: Theme.colors.separatorToken
        antialiasing: true
        Column {
            id: column
            x: 18
            y: 18
            width: parent.width - 36
            spacing: card.spacing
        }
    }
}
