import QtQuick
import Corvane.Design
import Corvane.Shows
import Corvane.BrandKit

// The preview card: the current look on a sample cover of the show's first episode, popping
// each time the palette changes, and its font and palette named under it.
BrandCard {
    id: card
    objectName: "brandPreview"
    property BrandKitPage data
    readonly property var texts: data ? data.texts : ({})
    width: 300
    spacing: 12
    delay: 0.1

    StyledText { textStyle: "textMicro"; color: Theme.colors.tertiaryLabelToken; text: card.texts.preview || "" }
    React {
        preset: "pop"
        value: card.data ? card.data.palette : ""
        anchor: Qt.point(0.5, 0.5)
        ShowCover {
            objectName: "previewCover"
            size: 264
            rounded: true
            title: card.data ? card.data.previewTitle : ""
            show: card.data ? card.data.showName : ""
            number: card.data ? card.data.previewNumber : ""
            palette: card.data ? card.data.palette : "midnight"
            font: card.data ? card.data.font : 0
            bars: card.data ? card.data.bars : []
            Accessible.role: Accessible.Graphic
            Accessible.name: card.data ? card.data.caption : ""
        }
    }
    StyledText {
        objectName: "previewCaption"
        textStyle: "textCaption"
        color: Theme.colors.secondaryLabelToken
        text: card.data ? card.data.caption : ""
    }
}
