import QtQuick
import QtQuick.Layouts
import Corvane.Design

// One of the studio's numbers: what it is, the number, and a short change line in the success
// colour when the change is good news.
Rectangle {
    id: tile
    objectName: "numberTile"
    property string label
    property string value
    property string change
    property bool good: false

    implicitHeight: column.implicitHeight + 32
    radius: 20
    antialiasing: true
    color: Theme.colors.surface
    Accessible.role: Accessible.StaticText
    Accessible.name: [label, value, change].filter(t => t).join(", ")

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 4
        StyledText {
            textStyle: "textCaption"
            color: Theme.colors.tertiaryLabelToken
            text: tile.label
            Accessible.ignored: true
        }
        RowLayout {
            spacing: 8
            StyledText {
                objectName: "tileValue"
                Layout.alignment: Qt.AlignBaseline
                textStyle: "textLargeTitle"
                color: Theme.colors.labelToken
                text: tile.value
                Accessible.ignored: true
            }
            StyledText {
                objectName: "tileChange"
                Layout.alignment: Qt.AlignBaseline
                textStyle: "textHeadline"
                color: tile.good ? Theme.colors.success : Theme.colors.tertiaryLabelToken
                text: tile.change
                Accessible.ignored: true
            }
        }
    }
}
