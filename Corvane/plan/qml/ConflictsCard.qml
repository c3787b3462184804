import QtQuick
import Corvane.Design

// Where the sources disagree: each conflict's title and what it is about.
Rectangle {
    id: card
    objectName: "conflictsCard"
    property string heading
    property var conflicts: []
    implicitHeight: rows.implicitHeight + 32
    radius: 20
    color: Theme.colors.surface
    border.width: 0.5
    border.color: Theme.colors.glassStroke

    Column {
        id: rows
        x: 16
        y: 16
        width: card.width - 32
        spacing: 10
        StyledText {
            textStyle: "textTitle2"
            color: Theme.colors.labelToken
            text: card.heading
        }
        Repeater {
            model: card.conflicts
            delegate: Column {
                required property var modelData
                width: rows.width
                spacing: 2
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.title + (modelData.detail !== "" ? ", " + modelData.detail : "")
                StyledText {
                    width: parent.width
                    textStyle: "textHeadline"
                    color: Theme.colors.warning
                    text: modelData.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Accessible.ignored: true
                }
                StyledText {
                    width: parent.width
                    visible: modelData.detail !== ""
                    textStyle: "textCallout"
                    color: Theme.colors.secondaryLabelToken
                    text: modelData.detail
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Accessible.ignored: true
                }
            }
        }
    }
}
