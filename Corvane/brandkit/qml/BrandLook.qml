import QtQuick
import Corvane.Design
import Corvane.BrandKit

// The look card: the five palette swatches (the current one ringed) and the chips of the font
// families the studio carries (the brand's font on cream), each a tap away from one brand step.
BrandCard {
    id: card
    objectName: "brandLook"
    property BrandKitPage kit
    readonly property var texts: kit ? kit.texts : ({})
    spacing: 14
    delay: 0.05

    StyledText { textStyle: "textTitle2"; color: Theme.colors.labelToken; text: card.texts.look || "" }
    Column {
        width: parent.width
        spacing: 8
        StyledText { textStyle: "textMicro"; color: Theme.colors.tertiaryLabelToken; text: card.texts.colours || "" }
        Row {
            spacing: 6
            Repeater {
                model: card.kit ? card.kit.palettes : []
                delegate: Item {
                    id: swatch
                    required property string modelData
                    readonly property bool current: card.kit.palette === modelData
                    objectName: "swatch-" + modelData
                    width: 50
                    height: 50
                    Accessible.role: Accessible.Button
                    Accessible.name: card.texts.useColours
                    Accessible.description: modelData
                    Accessible.selected: current
                    Accessible.onPressAction: card.kit.usePalette(modelData)
                    // The ring of the chosen palette moves on the palette's softer spring.
                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: Theme.colors.cream
                        opacity: swatch.current ? 1 : 0
                        Behavior on opacity { SpringMotion { response: 0.5; dampingFraction: 0.85 } }
                    }
                    BrandSwatch {
                        x: 3
                        y: 3
                        width: 44
                        height: 44
                        palette: swatch.modelData
                        bars: card.kit.bars
                    }
                    TapHandler { onTapped: card.kit.usePalette(swatch.modelData) }
                }
            }
        }
    }
    Column {
        width: parent.width
        spacing: 8
        StyledText { textStyle: "textMicro"; color: Theme.colors.tertiaryLabelToken; text: card.texts.type || "" }
        WrapStack {
            width: parent.width
            spacing: 6
            lineSpacing: 6
            Repeater {
                model: card.kit ? card.kit.fonts : []
                delegate: Rectangle {
                    id: chip
                    required property string modelData
                    readonly property bool current: card.kit.fontName === modelData
                    objectName: "fontChip"
                    // The wrapping flow lays chips out at their implicit size.
                    implicitWidth: name.implicitWidth + 28
                    implicitHeight: name.implicitHeight + 14
                    radius: height / 2
                    color: Theme.colors.surfaceRaised
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData
                    Accessible.selected: current
                    Accessible.onPressAction: card.kit.useFont(modelData)
                    Rectangle {
                        anchors.fill: parent
                        radius: parent.radius
                        color: Theme.colors.cream
                        opacity: chip.current ? 1 : 0
                        Behavior on opacity { SpringMotion { response: 0.5; dampingFraction: 1 } }
                    }
                    // The chip's name stays in the design typeface, whatever the font.
                    StyledText {
                        id: name
                        anchors.centerIn: parent
                        textStyle: "textCallout"
                        color: chip.current ? Theme.colors.onCream : Theme.colors.secondaryLabelToken
                        text: chip.modelData
                        Accessible.ignored: true
                    }
                    TapHandler { onTapped: card.kit.useFont(chip.modelData) }
                }
            }
        }
    }
    StyledText {
        width: parent.width
        textStyle: "textCaption"
        color: Theme.colors.tertiaryLabelToken
        wrapMode: Text.WordWrap
        text: card.texts.fontsNote || ""
    }
}
