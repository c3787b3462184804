import QtQuick
import QtQuick.Layouts
import Corvane.Design

// The last row of the home board: episodes out, time edited this month, clips ready.
RowLayout {
    id: numbers
    objectName: "homeNumbers"
    // The three tiles as the home page gives them: label, value, change, good.
    property var tiles: []
    spacing: 14

    Repeater {
        model: numbers.tiles
        delegate: Enter {
            required property var modelData
            required property int index
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.preferredHeight: tile.implicitHeight
            preset: "fadeUp"
            delay: 0.3 + 0.06 * index
            NumberTile {
                id: tile
                width: parent ? parent.width : 0
                label: modelData.label
                value: modelData.value
                change: modelData.change
                good: modelData.good
            }
        }
    }
}
