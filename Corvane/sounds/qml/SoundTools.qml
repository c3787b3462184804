import QtQuick
import QtQuick.Controls
import Corvane.Design

// The tool strip of one selected music or sound clip: its name and where it sits, split,
// duplicate, remove and done; its level, fades, lowering under the voices and, for music, its
// loop. It keeps nothing itself: `edit` (the edit stage's model) reads the clip and makes each
// change one undo step.
Rectangle {
    id: tools
    objectName: "soundTools"
    property QtObject edit
    readonly property var look: edit ? edit.tools : ({})
    readonly property var texts: look.texts || ({})

    color: Theme.colors.surfaceRaised
    implicitHeight: rows.implicitHeight + 16

    Column {
        id: rows
        x: 16
        y: 8
        width: parent.width - 32
        spacing: 8

        Item {
            width: parent.width
            height: Math.max(name.implicitHeight, done.implicitHeight)
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                IconView {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 11
                    height: 11
                    icon: "sf:pin.fill"
                    size: 11
                    color: Theme.colors.accentToken
                    Accessible.ignored: true
                }
                StyledText {
                    id: name
                    objectName: "clipName"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text !== ""
                    textStyle: "textHeadline"
                    color: Theme.colors.labelToken
                    text: tools.look.name || ""
                    maximumLineCount: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                StyledText {
                    objectName: "clipSpan"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text !== ""
                    textStyle: "textCaption"
                    color: Theme.colors.secondaryLabelToken
                    text: tools.look.span || ""
                    maximumLineCount: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Row {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: 10
                ButtonView {
                    objectName: "splitClip"
                    title: tools.texts.split || ""
                    icon: "sf:scissors"
                    style: "ghost"
                    size: "small"
                    onClicked: tools.edit.split()
                }
                ButtonView {
                    objectName: "duplicateClip"
                    title: tools.texts.duplicate || ""
                    icon: "sf:plus.square.on.square"
                    style: "ghost"
                    size: "small"
                    onClicked: tools.edit.duplicate()
                }
                ButtonView {
                    objectName: "removeClip"
                    title: tools.texts.remove || ""
                    icon: "sf:trash"
                    style: "ghost"
                    size: "small"
                    onClicked: tools.edit.remove()
                }
                ButtonView {
                    id: done
                    objectName: "clipDone"
                    title: tools.texts.done || ""
                    style: "secondary"
                    size: "small"
                    onClicked: tools.edit.clearSelection()
                }
            }
        }

        Item {
            width: parent.width
            height: Math.max(levelSlider.implicitHeight, fades.implicitHeight)
            Row {
                id: controls
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: "textCaption"
                    color: Theme.colors.secondaryLabelToken
                    text: tools.texts.level || ""
                }
                Slider {
                    id: levelSlider
                    objectName: "levelSlider"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 90
                    from: 0
                    to: 100
                    value: tools.look.level !== undefined ? tools.look.level : 100
                    palette.dark: Theme.colors.accentToken
                    Accessible.name: tools.texts.level || ""
                    onMoved: tools.edit.holdLevelAt(value)
                    onPressedChanged: if (!pressed) tools.edit.releaseLevel()
                }
                StyledText {
                    objectName: "levelNumber"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    textStyle: "textMono"
                    color: Theme.colors.secondaryLabelToken
                    text: tools.look.levelText || ""
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Chip {
                    id: fades
                    objectName: "fadesChip"
                    anchors.verticalCenter: parent.verticalCenter
                    on: tools.look.fades || false
                    label: tools.look.fadeLabel || ""
                    accessibility: tools.texts.fades || ""
                    onClicked: tools.edit.toggleFades()
                }
                Chip {
                    objectName: "duckChip"
                    anchors.verticalCenter: parent.verticalCenter
                    on: tools.look.ducked || false
                    label: tools.look.duckLabel || ""
                    accessibility: tools.texts.duck || ""
                    onClicked: tools.edit.toggleDuck()
                }
                Chip {
                    objectName: "loopChip"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: tools.look.loopShown || false
                    on: tools.look.loops || false
                    label: tools.look.loopLabel || ""
                    accessibility: tools.texts.loop || ""
                    onClicked: tools.edit.toggleLoop()
                }
            }
            StyledText {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                textStyle: "textCaption"
                color: Theme.colors.tertiaryLabelToken
                text: tools.texts.hint || ""
                maximumLineCount: 1
                // Only where the row leaves it room.
                visible: parent.width - controls.width > implicitWidth + 16
            }
        }
    }
}
