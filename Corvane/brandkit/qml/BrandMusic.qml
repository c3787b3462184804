import QtQuick
import Corvane.Design
import Corvane.Mix
import Corvane.BrandKit

// The music card: the intro, sting and outro rows with listen and change, the music picker of
// the open slot, and the last problem under them.
BrandCard {
    id: card
    objectName: "brandMusic"
    property BrandKitPage data
    readonly property var texts: data ? data.texts : ({})
    delay: 0.15

    StyledText { textStyle: "textTitle2"; color: Theme.colors.labelToken; text: card.texts.music || "" }
    StyledText { textStyle: "textCaption"; color: Theme.colors.tertiaryLabelToken; text: card.texts.musicNote || "" }
    Repeater {
        model: card.data ? card.data.music : []
        delegate: MusicRow {
            required property var modelData
            width: parent.width
            look: MusicLooks.row(modelData.slot, modelData.starter, modelData.own, modelData.playing)
            onListen: card.data.listen(modelData.slot)
            onChange: card.data.change(modelData.slot)
        }
    }
    Loader {
        objectName: "brandMusicPicker"
        width: parent.width
        active: card.data && card.data.choosing !== ""
        visible: active
        sourceComponent: Enter {
            preset: "fadeUp"
            width: parent ? parent.width : 0
            height: picker.implicitHeight
            MusicLibrary {
                id: picker
                width: parent.width
                look: MusicLooks.library(card.data.keeping)
                onPicked: (starter) => card.data.pick(starter)
                onChooseFile: card.data.chooseFile()
                onCancel: card.data.cancel()
            }
        }
    }
    ProblemNote {
        objectName: "brandProblem"
        visible: card.data && card.data.problem !== ""
        width: Math.min(implicitWidth, parent.width)
        message: card.data ? card.data.problem : ""
    }
}
