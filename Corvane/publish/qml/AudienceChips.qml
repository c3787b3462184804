import QtQuick
import Corvane.Design

// The three audience chips of one TikTok post, Everyone, Friends and Only me; the post's
// audience is selected (none while it has none), and a click sets it through the model.
Row {
    id: chips
    required property QtObject plan
    required property string postId
    required property string dayLabel
    // -1 for none, else the audience's place in the row.
    required property int audience
    spacing: 6

    Repeater {
        model: chips.plan.texts.audiences
        delegate: PlanChip {
            required property string modelData
            required property int index
            objectName: "audience " + chips.dayLabel + " " + modelData
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            label: modelData
            selected: chips.audience === index
            fill: Theme.colors.surfaceRaised
            onClicked: chips.plan.pickAudience(index, chips.postId)
        }
    }
}
