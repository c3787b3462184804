import QtQuick
import Corvane.Design
import Corvane.Navigation
import Corvane.Scene

// The tab without a script: why, and what starts one (Edit for a transcript, the Producer, or the
// top clip's words).
Item {
    id: empty
    objectName: "sceneEmpty"
    property SceneData scene
    readonly property var texts: scene ? scene.texts : ({})
    readonly property bool untranscribed: scene ? scene.empty === "noTranscript" : false

    Column {
        anchors.centerIn: parent
        spacing: 14
        IconView {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 34; height: 34
            icon: "sf:text.quote"
            size: 34
            weight: Font.Light
            color: Theme.colors.tertiaryLabelToken
            Accessible.ignored: true
        }
        StyledText {
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: "textTitle"
            color: Theme.colors.labelToken
            text: empty.texts.noScript || ""
        }
        StyledText {
            objectName: "sceneEmptyText"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 380
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textStyle: "textBody"
            color: Theme.colors.secondaryLabelToken
            text: empty.untranscribed ? (empty.texts.noTranscript || "") : (empty.texts.unwritten || "")
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            ButtonView {
                objectName: "openEdit"
                visible: empty.untranscribed
                title: empty.texts.openEdit || ""
                icon: "sf:text.quote"
                style: "secondary"
                onClicked: Navigation.router.goToStage(2)
            }
            ButtonView {
                objectName: "writeScript"
                visible: !empty.untranscribed && !(empty.scene && empty.scene.writing)
                title: empty.texts.writeScript || ""
                icon: "sf:text.badge.plus"
                style: "primary"
                enabled: empty.scene ? empty.scene.canWrite : false
                opacity: enabled ? 1 : 0.4
                onClicked: empty.scene.writeScript()
            }
            ButtonView {
                objectName: "useExcerpt"
                visible: !empty.untranscribed && !(empty.scene && empty.scene.writing) && empty.scene && empty.scene.hasTopClip
                title: empty.texts.useExcerpt || ""
                icon: "sf:scissors"
                style: "secondary"
                onClicked: empty.scene.useTopClip()
            }
        }
    }
}
