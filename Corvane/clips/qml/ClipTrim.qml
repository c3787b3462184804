import QtQuick
import Corvane.Design
import Corvane.Clips

// Moves the selected clip's start or end by one spoken word per press; a step that cannot be
// made is dimmed and does nothing.
Column {
    id: trim
    property ClipsData clips
    property var look: ({})
    readonly property var steps: look.steps || []
    readonly property var texts: clips ? clips.texts : ({})
    spacing: 8

    StyledText {
        textStyle: "textMicro"
        text: trim.texts.trimHeading || ""
        color: Theme.colors.tertiaryLabelToken
    }
    Repeater {
        // The start line, then the end line: two steps each.
        model: 2
        delegate: Item {
            id: line
            required property int index
            width: trim.width
            height: 28
            StyledText {
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                textStyle: "textCallout"
                text: line.index === 0 ? (trim.texts.start || "") : (trim.texts.end || "")
                color: Theme.colors.secondaryLabelToken
            }
            Row {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: 6
                Repeater {
                    model: 3
                    delegate: Loader {
                        required property int index
                        readonly property int step: line.index * 2 + (index === 0 ? 0 : 1)
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: index === 1 ? time : button
                        Component {
                            id: time
                            StyledText {
                                textStyle: "textMono"
                                text: line.index === 0 ? (trim.look.startTime || "") : (trim.look.endTime || "")
                                color: Theme.colors.labelToken
                            }
                        }
                        Component {
                            id: button
                            Rectangle {
                                readonly property var look: trim.steps[step] || ({})
                                objectName: "trimStep" + step
                                width: 28
                                height: 28
                                radius: 10
                                antialiasing: true
                                color: Theme.colors.fillSubtle
                                enabled: look.enabled || false
                                opacity: enabled ? 1 : 0.4
                                Accessible.role: Accessible.Button
                                Accessible.name: look.label || ""
                                Accessible.onPressAction: if (enabled) trim.clips.trimBy(look.start, look.end)
                                IconView {
                                    anchors.centerIn: parent
                                    icon: step % 2 === 0 ? "sf:minus" : "sf:plus"
                                    size: 10
                                    color: Theme.colors.labelToken
                                    Accessible.ignored: true
                                }
                                TapHandler { onTapped: if (parent.enabled) trim.clips.trimBy(parent.look.start, parent.look.end) }
                            }
                        }
                    }
                }
            }
        }
    }
    StyledText {
        width: trim.width
        wrapMode: Text.WordWrap
        textStyle: "textCaption"
        text: trim.texts.trimNote || ""
        color: Theme.colors.tertiaryLabelToken
    }
}
