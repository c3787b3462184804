import QtQuick
import Corvane.Design
import Corvane.Clips

// The sizes a clip is made in: three chips, each lit while the clip has it.
Column {
    id: sizes
    property ClipsData clips
    property var look: ({})
    spacing: 8

    StyledText {
        textStyle: "textMicro"
        text: sizes.clips ? sizes.clips.texts.sizes : ""
        color: Theme.colors.tertiaryLabelToken
    }
    Row {
        spacing: 6
        Repeater {
            model: sizes.look.sizes || []
            delegate: Rectangle {
                id: chip
                required property var modelData
                width: label.implicitWidth + 20
                height: label.implicitHeight + 12
                radius: height / 2
                antialiasing: true
                color: Theme.colors[modelData.lit ? "cream" : "surfaceRaised"]
                Accessible.role: Accessible.Button
                Accessible.name: modelData.text
                Accessible.selected: modelData.lit
                Accessible.onPressAction: sizes.clips.toggleSize(chip.modelData.size)
                StyledText {
                    id: label
                    anchors.centerIn: parent
                    textStyle: "textHeadline"
                    text: chip.modelData.text
                    color: Theme.colors[chip.modelData.lit ? "onCream" : "secondaryLabelToken"]
                    Accessible.ignored: true
                }
                TapHandler { onTapped: sizes.clips.toggleSize(chip.modelData.size) }
            }
        }
    }
    StyledText {
        width: sizes.width
        wrapMode: Text.WordWrap
        textStyle: "textCaption"
        text: sizes.clips ? sizes.clips.texts.sizesNote : ""
        color: Theme.colors.tertiaryLabelToken
    }
}
