import QtQuick
import Corvane.Design
import Corvane.Shows
import Corvane.BrandKit

// The preview card: the current look on a sample cover of the show's first episode, popping
// each time the palette changes, and its font and palette named under it.
BrandCard {
    id: card
    objectName: "brandPreview"
    property BrandKitPage kit
    readonly property var texts: kit ? kit.texts : ({})
    width: 300
    spacing: 12
    delay: 0.1

    StyledText { textStyle: "textMicro"; color: Theme.colors.tertiaryLabelToken; text: card.texts.preview || "" }
    React {
        preset: "pop"
        value: card.kit ? card.kit.palette : ""
        anchor: Qt.point(0.5, 0.5)
        ShowCover {
            objectName: "previewCover"
            size: 264
            rounded: true
            title: card.kit ? card.kit.previewTitle : ""
            show: card.kit ? card.kit.showName : ""
            number: card.kit ? card.kit.previewNumber : ""
            palette: card.kit ? card.kit.palette : "midnight"
            font: card.kit ? card.kit.font : 0
            bars: card.kit ? card.kit.bars : []
            Accessible.role: Accessible.Graphic
            Accessible.name: card.kit ? card.kit.caption : ""
        }
    }
    StyledText {
        objectName: "previewCaption"
        textStyle: "textCaption"
        color: Theme.colors.secondaryLabelToken
        text: card.kit ? card.kit.caption : ""
    }
}
