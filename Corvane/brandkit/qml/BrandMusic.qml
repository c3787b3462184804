import QtQuick
import Corvane.Design
import Corvane.Mix
import Corvane.BrandKit

// The music card: the intro, sting and outro rows with listen and change, the music picker of
// the open slot, and the last problem under them.
BrandCard {
    id: card
    objectName: "brandMusic"
    property BrandKitPage kit
    readonly property var texts: kit ? kit.texts : ({})
    // The open picker, which the page brings into view.
    readonly property Item picker: pickerLoader
    delay: 0.15

    StyledText { textStyle: "textTitle2"; color: Theme.colors.labelToken; text: card.texts.music || "" }
    StyledText { textStyle: "textCaption"; color: Theme.colors.tertiaryLabelToken; text: card.texts.musicNote || "" }
    Repeater {
        model: card.kit ? card.kit.music : []
        delegate: MusicRow {
            required property var modelData
            width: parent.width
            look: MusicLooks.row(modelData.slot, modelData.starter, modelData.own, modelData.playing)
            onListen: card.kit.listen(modelData.slot)
            onChange: card.kit.change(modelData.slot)
        }
    }
    Loader {
        id: pickerLoader
        objectName: "brandMusicPicker"
        width: parent.width
        active: card.kit && card.kit.choosing !== ""
        visible: active
        sourceComponent: Enter {
            preset: "fadeUp"
            width: parent ? parent.width : 0
            height: picker.implicitHeight
            MusicLibrary {
                id: picker
                width: parent.width
                look: MusicLooks.library(card.kit.keeping)
                onPicked: (starter) => card.kit.pick(starter)
                onChooseFile: card.kit.chooseFile()
                onCancel: card.kit.cancel()
            }
        }
    }
    ProblemNote {
        objectName: "brandProblem"
        visible: card.kit && card.kit.problem !== ""
        width: Math.min(implicitWidth, parent.width)
        message: card.kit ? card.kit.problem : ""
    }
}
