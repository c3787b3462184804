import QtQuick
import QtQuick.Controls.Basic
import Corvane.Design

// The release choices under the capsule: one row per offered time, the episode's own
// highlighted, and a field where a time can be typed in words ("Friday 7 am"). Return chooses
// the first future time read; a text without one stays and the alert sounds.
Rectangle {
    id: panel
    objectName: "releaseChoices"
    required property QtObject publish
    implicitWidth: 260
    implicitHeight: rows.implicitHeight + 12
    radius: 14
    color: Theme.colors.surfaceRaised
    border.width: 0.5
    border.color: Theme.colors.glassStroke
    antialiasing: true

    Column {
        id: rows
        x: 6
        y: 6
        width: panel.width - 12
        spacing: 2
        Repeater {
            // Offered anew each time the panel opens, from the moment it is drawn.
            model: panel.visible ? panel.publish.choices : []
            delegate: Rectangle {
                id: choice
                required property var modelData
                width: rows.width
                height: line.implicitHeight + 14
                radius: 8
                color: modelData.selected ? Theme.colors.fillSelected : "transparent"
                antialiasing: true
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.selectable: true
                Accessible.selected: modelData.selected
                Accessible.onPressAction: panel.publish.chooseOffered(modelData.index)
                Row {
                    id: line
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    IconView {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 10; height: 10
                        icon: choice.modelData.icon
                        size: 10
                        color: Theme.colors.secondaryLabelToken
                        Accessible.ignored: true
                    }
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: "textCallout"
                        color: Theme.colors.labelToken
                        text: choice.modelData.label
                        Accessible.ignored: true
                    }
                }
                TapHandler { onTapped: panel.publish.chooseOffered(choice.modelData.index) }
            }
        }
        TextField {
            id: field
            objectName: "typedRelease"
            width: rows.width
            topPadding: 4
            bottomPadding: 4
            leftPadding: 10
            rightPadding: 10
            background: null
            font: TypeScale.font("textCallout")
            color: Theme.colors.labelToken
            placeholderText: panel.publish.texts.typedPrompt
            placeholderTextColor: Theme.colors.tertiaryLabelToken
            selectByMouse: true
            text: panel.publish.typed
            onTextEdited: panel.publish.typed = text
            Accessible.name: panel.publish.texts.typedLabel
            Keys.onReturnPressed: panel.publish.returnTyped()
            Keys.onEnterPressed: panel.publish.returnTyped()
        }
    }
}
