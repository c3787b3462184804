import QtQuick
import Corvane.Design
import Corvane.Mix

// How loud the mix measures, as heard now (before or after Studio sound): the integrated
// loudness large, then true peak, loudness range and noise floor. The number and the true peak
// pop when the before/after switch flips.
MixCard {
    id: card
    objectName: "loudnessCard"
    property MixData mix
    readonly property var look: mix ? mix.loudness : ({})
    readonly property var texts: mix ? mix.texts : ({})
    readonly property bool heard: mix ? mix.after : false
    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        width: parent.width
        spacing: 10
        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, 12)
            StyledText { id: title; anchors.verticalCenter: parent.verticalCenter; textStyle: "textMicro"; color: Theme.colors.tertiaryLabelToken; text: card.texts.loudness || "" }
            Spinner {
                objectName: "loudnessBusy"
                visible: card.look.busy || false
                width: 12; height: 12
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            }
        }
        StyledText {
            objectName: "loudnessFailed"
            visible: card.look.failed || false
            width: parent.width
            textStyle: "textCaption"
            color: Theme.colors.warning
            wrapMode: Text.WordWrap
            text: card.texts.cannotMeasure || ""
        }
        Row {
            spacing: 6
            Accessible.role: Accessible.StaticText
            Accessible.name: number.text + " " + unit.text
            React {
                preset: "pop"
                value: card.heard
                width: number.implicitWidth
                height: number.implicitHeight
                StyledText {
                    id: number
                    objectName: "loudnessNumber"
                    textStyle: "textMonoLarge"
                    color: Theme.colors[card.look.numberColor || "tertiaryLabelToken"]
                    text: card.look.number || ""
                }
            }
            StyledText { id: unit; anchors.baseline: parent.bottom; anchors.baselineOffset: -4; textStyle: "textCaption"; color: Theme.colors.tertiaryLabelToken; text: card.texts.lufs || "" }
        }
        Repeater {
            model: 3
            delegate: React {
                required property int index
                readonly property var modelData: (card.look.rows || [])[index] || ({ label: "", value: "", color: "tertiaryLabelToken" })
                preset: "pop"
                value: index === 0 ? card.heard : false
                width: column.width
                height: label.implicitHeight
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.label + ", " + modelData.value
                Item {
                    width: column.width
                    height: label.implicitHeight
                    StyledText { id: label; textStyle: "textCallout"; color: Theme.colors.secondaryLabelToken; text: modelData.label }
                    StyledText {
                        objectName: "loudnessValue"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: "textMono"
                        color: Theme.colors[modelData.color]
                        text: modelData.value
                    }
                }
            }
        }
    }
}
