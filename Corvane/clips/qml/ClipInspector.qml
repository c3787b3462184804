import QtQuick
import Corvane.Design
import Corvane.Clips

// The settings of the selected clip: its preview, the trim, its sizes, what stands behind the
// words and how the captions appear. Empty without a clip.
Column {
    id: inspector
    property ClipsData clips
    readonly property var look: clips ? clips.inspector : ({})
    readonly property var texts: clips ? clips.texts : ({})
    width: 220
    spacing: 18
    visible: look.shown || false

    ClipSelected { width: inspector.width; clips: inspector.clips; look: inspector.look }
    ClipTrim { width: inspector.width; clips: inspector.clips; look: inspector.look }
    ClipSizes { width: inspector.width; clips: inspector.clips; look: inspector.look }
    Column {
        width: inspector.width
        spacing: 8
        ClipChoices {
            width: parent.width
            title: inspector.texts.behindTheWords || ""
            options: inspector.look.behinds || []
            onChoose: (value) => inspector.clips.chooseBehind(value)
        }
        StyledText {
            objectName: "noPicture"
            width: parent.width
            visible: text !== ""
            wrapMode: Text.WordWrap
            textStyle: "textCaption"
            text: inspector.look.noPicture || ""
            color: Theme.colors.tertiaryLabelToken
        }
    }
    ClipChoices {
        width: inspector.width
        title: inspector.texts.captions || ""
        options: inspector.look.captions || []
        onChoose: (value) => inspector.clips.chooseCaptions(value)
    }
}
