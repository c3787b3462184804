import QtQuick
import Corvane.Design
import Corvane.Scene

// The phone preview: the frame the video will have, 236 points wide, with the play badge; the
// caption choices under it and a one-line note. Clicking the phone plays or stops the preview.
Column {
    id: preview
    objectName: "scenePreview"
    property SceneData scene
    readonly property var texts: scene ? scene.texts : ({})
    readonly property var modes: ["word", "line", "none"]
    readonly property var sizes: ["compact", "standard", "large"]
    width: 236
    spacing: 10

    Enter {
        preset: "scale"
        delay: 0.1
        width: 236
        Item {
            id: phoneBox
            objectName: "scenePhoneBox"
            width: 236
            height: 236 * 1920 / 1080
            Accessible.role: Accessible.Button
            Accessible.name: preview.texts.playPreview || ""
            Accessible.onPressAction: if (preview.scene) preview.scene.togglePreview()
            ScenePhone {
                id: phone
                objectName: "scenePhone"
                anchors.fill: parent
                scene: preview.scene
                radius: 26
                outline: Theme.colors.separatorStrong
            }
            Rectangle {
                objectName: "playBadge"
                visible: preview.scene ? preview.scene.isRecorded : false
                anchors.centerIn: parent
                width: 44; height: 44; radius: 22
                color: Theme.colors.scrimMid
                Accessible.ignored: true
                IconView {
                    anchors.centerIn: parent
                    width: 15; height: 15
                    size: 15
                    icon: preview.scene && preview.scene.playing ? "sf:pause.fill" : "sf:play.fill"
                    color: Theme.colors.cream
                }
            }
            TapHandler { onTapped: if (preview.scene) preview.scene.togglePreview() }
            // The voice is read back for the bars when the phone shows and for every new take,
            // after the change is told: reading it changes the scene, which the binding reads.
            readonly property string voice: preview.scene ? preview.scene.voiceId : ""
            function readVoice() { if (preview.scene) preview.scene.readVoice() }
            onVoiceChanged: Qt.callLater(phoneBox.readVoice)
            Component.onCompleted: readVoice()
        }
    }
    Column {
        spacing: 8
        StyledText { textStyle: "textMicro"; color: Theme.colors.tertiaryLabelToken; text: preview.texts.captions || "" }
        Row {
            spacing: 4
            Repeater {
                model: preview.modes
                delegate: SceneChip {
                    required property string modelData
                    objectName: "captions_" + modelData
                    title: preview.texts[modelData] || ""
                    chosen: preview.scene ? preview.scene.captions === modelData : modelData === "word"
                    onChoose: preview.scene.chooseCaptions(modelData)
                }
            }
        }
        Row {
            spacing: 4
            visible: preview.scene ? preview.scene.captions !== "none" : true
            Repeater {
                model: preview.sizes
                delegate: SceneChip {
                    required property string modelData
                    objectName: "size_" + modelData
                    title: preview.texts[modelData] || ""
                    chosen: preview.scene ? preview.scene.captionSize === modelData : modelData === "standard"
                    onChoose: preview.scene.chooseCaptionSizeNamed(modelData)
                }
            }
        }
    }
    StyledText {
        objectName: "phoneNote"
        width: 236
        wrapMode: Text.WordWrap
        textStyle: "textCaption"
        color: Theme.colors.tertiaryLabelToken
        text: preview.scene ? preview.scene.phoneNote : ""
    }
}
