import QtQuick
import Corvane.Design

// Who may see the TikTok post, asked below the social rows while TikTok is connected: the
// question and one chip per audience, the chosen one on cream.
Rectangle {
    id: bar
    objectName: "audienceBar"
    required property QtObject publish
    implicitHeight: Math.max(question.implicitHeight, chips.implicitHeight) + 20
    radius: 14
    color: Theme.colors.warningSoft
    antialiasing: true

    IconView {
        id: hand
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 12; height: 12
        icon: "sf:hand.raised"
        size: 12
        color: Theme.colors.warning
        Accessible.ignored: true
    }
    StyledText {
        id: question
        x: hand.x + hand.width + 8
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, chips.x - 8 - x)
        elide: Text.ElideRight
        textStyle: "textCallout"
        color: Theme.colors.labelToken
        text: bar.publish.texts.whoCanSee
    }
    Row {
        id: chips
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Repeater {
            model: bar.publish.texts.audiences
            delegate: PlanChip {
                required property string modelData
                required property int index
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                label: modelData
                selected: bar.publish.audience.chosen === index
                fill: Theme.colors.surfaceRaised
                onClicked: bar.publish.chooseAudience(index)
            }
        }
    }
}
