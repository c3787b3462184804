import QtQuick
import Corvane.Design
import Corvane.Palette

// The palette's results: "Go to" with the matching places, "Commands" with what can be done where
// the person is, then "Ask the Producer" with the questions; a section without entries shows
// nothing. The highlight runs on across all three.
Column {
    id: results
    objectName: "paletteResults"
    required property PaletteData model
    readonly property var places: model.placeRows
    readonly property var commands: model.commandRows
    readonly property var asks: model.asks

    padding: 8
    spacing: 2

    component Heading: StyledText {
        textStyle: "textMicro"
        color: Theme.colors.tertiaryLabelToken
        leftPadding: 10
        rightPadding: 10
        topPadding: 6
        bottomPadding: 6
        Accessible.role: Accessible.Heading
    }

    Heading {
        objectName: "goToHeading"
        visible: results.places.length > 0
        text: results.model.texts.goTo
    }
    Repeater {
        model: results.places
        delegate: PaletteRow {
            required property var modelData
            required property int index
            width: results.width - 16
            icon: modelData.icon
            tint: Theme.colors.secondaryLabelToken
            title: modelData.title
            detail: modelData.detail
            selected: index === results.model.selected
            onOpen: results.model.openPlace(index)
        }
    }
    Heading {
        objectName: "commandsHeading"
        visible: results.commands.length > 0
        text: results.model.texts.commands
    }
    Repeater {
        model: results.commands
        delegate: PaletteRow {
            required property var modelData
            required property int index
            width: results.width - 16
            icon: modelData.icon
            tint: Theme.colors.secondaryLabelToken
            title: modelData.title
            detail: modelData.detail
            selected: results.places.length + index === results.model.selected
            onOpen: results.model.openPlace(results.places.length + index)
        }
    }
    Heading {
        objectName: "askHeading"
        visible: results.asks.length > 0
        text: results.model.texts.ask
    }
    Repeater {
        model: results.asks
        delegate: PaletteRow {
            required property var modelData
            required property int index
            width: results.width - 16
            icon: "sf:bubble.left"
            tint: Theme.colors.accentToken
            title: modelData
            selected: results.places.length + results.commands.length + index === results.model.selected
            onOpen: results.model.openAsk(index)
        }
    }
}
