import QtQuick
import Corvane.Design

// The mix stage's card: the raised surface in a rounded rectangle with a hairline border drawn
// inside its edge. Content goes in `content`, inset by `padding`.
Item {
    id: card
    property real radius: 20
    property real padding: 16
    default property alias content: holder.data
    implicitWidth: holder.childrenRect.width + 2 * padding
    implicitHeight: holder.childrenRect.height + 2 * padding

    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: Theme.colors.surfaceRaised
        antialiasing: true
    }
    Item {
        id: holder
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        height: card.height - 2 * card.padding
    }
    // Drawn over the content, inside the card's edge.
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        border.width: 0.5
        border.color: Theme.colors.separatorToken
        antialiasing: true
    }
}
