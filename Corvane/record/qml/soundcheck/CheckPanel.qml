import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Record

// The sound check's panel on glass: what the check is, the microphones to pick from (not while
// listening), what the microphone hears (the room field and the input meter), the result with
// its advice once measured or why it failed, and the action row. It only reads the model
// (`check`) and calls `chooseAt` and `listen`; `finish` is the host's way on.
Item {
    id: panel
    objectName: "checkPanel"
    required property SoundCheckModel check
    signal finish()

    ViewGlass {
        anchors.fill: parent
        radius: 22
    }
    Rectangle {
        anchors.fill: parent
        radius: 22
        color: "transparent"
        border.width: 0.5
        border.color: Theme.colors.glassStroke
        antialiasing: true
    }

    Flickable {
        id: scroll
        objectName: "checkScroll"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: actions.top
        anchors.bottomMargin: 18
        clip: true
        contentWidth: width
        contentHeight: content.height + 48 + 18
        boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
        // Shown while there is more to scroll to.
        ScrollBar.vertical: ScrollBar {
            objectName: "checkScrollBar"
            policy: scroll.contentHeight > scroll.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        Column {
            id: content
            x: 56
            y: 48
            width: scroll.width - 112
            spacing: 18

            StyledText {
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: "textDisplay"
                color: Theme.colors.labelToken
                text: qsTranslate("Corvane", "Let's hear your room")
            }
            StyledText {
                width: Math.min(620, parent.width)
                wrapMode: Text.Wrap
                textStyle: "textBodyLarge"
                color: Theme.colors.secondaryLabelToken
                text: qsTranslate("Corvane", "Pick the mic you record with. We'll listen to ten seconds of quiet and one sentence of you, then tune Studio sound for this room. Recording elsewhere, like Audacity? Skip this: you can bring those files in.")
            }
            Column {
                objectName: "micList"
                width: Math.min(520, parent.width)
                spacing: 6
                enabled: !panel.check.listening
                opacity: enabled ? 1 : 0.5
                Repeater {
                    model: panel.check.micRows
                    delegate: MicRow {
                        required property var modelData
                        required property int index
                        width: parent ? parent.width : 520
                        name: modelData.name
                        detail: modelData.detail
                        selected: modelData.selected
                        onChoose: panel.check.chooseAt(index)
                    }
                }
            }
            StyledText {
                objectName: "noMicrophone"
                // Comes and goes with the phase in a spring.
                opacity: (panel.check.micCount === 0) ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { enabled: !Motion.reduceMotion; SpringMotion {} }
                width: Math.min(560, parent.width)
                wrapMode: Text.Wrap
                textStyle: "textBody"
                color: Theme.colors.warning
                text: qsTranslate("Corvane", "No microphone found. Plug one in, or skip this and bring your recordings in.")
            }
            StyledText {
                width: Math.min(560, parent.width)
                wrapMode: Text.Wrap
                textStyle: "textCallout"
                color: Theme.colors.tertiaryLabelToken
                text: qsTranslate("Corvane", "More people, a mixer or a call? Add each one as its own source on the Record screen: every source gets its own level and its own track.")
            }
            RoomField {
                width: Math.min(520, parent.width)
                level: panel.check.fieldLevel
            }
            InputLevel {
                check: panel.check
            }
            CheckResults {
                // Comes and goes with the phase in a spring.
                opacity: (panel.check.measured) ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { enabled: !Motion.reduceMotion; SpringMotion {} }
                tags: panel.check.resultTags
            }
            CheckAdvice {
                // Comes and goes with the phase in a spring.
                opacity: (panel.check.measured && advice !== "") ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { enabled: !Motion.reduceMotion; SpringMotion {} }
                width: Math.min(560, parent.width)
                advice: panel.check.advice
            }
            StyledText {
                objectName: "checkFailed"
                // Comes and goes with the phase in a spring.
                opacity: (panel.check.phase === "failed") ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { enabled: !Motion.reduceMotion; SpringMotion {} }
                width: Math.min(560, parent.width)
                wrapMode: Text.Wrap
                textStyle: "textBody"
                color: Theme.colors.warning
                text: qsTranslate("Corvane", panel.check.failureText)
            }
        }
    }

    CheckActions {
        id: actions
        x: 56
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48
        check: panel.check
        onFinish: panel.finish()
    }
}
