import QtQuick
import Corvane.Design

// The checks before release, each with its mark, and on the explicit row the switch between a
// clean and an explicit episode.
Rectangle {
    id: card
    objectName: "releaseChecks"
    required property QtObject publish
    implicitHeight: column.implicitHeight + 32
    height: implicitHeight
    radius: 20
    color: Theme.colors.surfaceRaised
    border.width: 0.5
    border.color: Theme.colors.separatorToken
    antialiasing: true

    Column {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 10
        StyledText {
            textStyle: "textTitle2"
            color: Theme.colors.labelToken
            text: card.publish.texts.checksTitle
        }
        Repeater {
            model: card.publish.checkRows
            delegate: Row {
                id: check
                required property var modelData
                width: column.width
                spacing: 8
                IconView {
                    y: 3
                    width: 12; height: 12
                    icon: check.modelData.ok ? "sf:checkmark.circle.fill" : "sf:exclamationmark.circle.fill"
                    size: 12
                    color: check.modelData.ok ? Theme.colors.success : Theme.colors.warning
                    Accessible.ignored: true
                }
                Column {
                    width: check.width - 12 - 8
                    spacing: 1
                    StyledText {
                        width: parent.width
                        textStyle: "textBody"
                        color: Theme.colors.labelToken
                        wrapMode: Text.Wrap
                        text: check.modelData.title
                    }
                    StyledText {
                        width: parent.width
                        textStyle: "textCaption"
                        color: Theme.colors.tertiaryLabelToken
                        wrapMode: Text.Wrap
                        text: check.modelData.detail
                    }
                    Item {
                        objectName: "explicitSwitch"
                        visible: check.modelData.toggles
                        width: switchText.implicitWidth
                        height: visible ? switchText.implicitHeight + 3 : 0
                        Accessible.role: Accessible.Button
                        Accessible.name: check.modelData.switchLabel
                        Accessible.onPressAction: card.publish.flipExplicit()
                        StyledText {
                            id: switchText
                            y: 3
                            textStyle: "textCaption"
                            color: Theme.colors.accentToken
                            text: check.modelData.switchText
                            Accessible.ignored: true
                        }
                        TapHandler { onTapped: card.publish.flipExplicit() }
                    }
                }
            }
        }
    }
}
