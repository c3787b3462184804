import QtQuick
import Corvane.Design

// A determinate progress bar 4 points high: the track in `track`, the fill in `tint`, with an
// optional label above. `value` is the completed fraction (undefined while indeterminate).
Column {
    id: bar
    property var value
    property string label
    property color track: Theme.colors.progressTrack
    property color tint: Theme.colors.accentToken
    readonly property real fraction: Theme.trackedFraction(value)

    spacing: 4

    StyledText {
        visible: bar.label !== ""
        textStyle: "textCaption"
        text: qsTranslate("Corvane", bar.label)
        color: Theme.colors.secondaryLabelToken
    }
    Item {
        width: bar.width
        height: 4
        Rectangle {
            anchors.fill: parent
            radius: 2
            color: bar.track
        }
        Rectangle {
            width: parent.width * bar.fraction
            height: 4
            radius: 2
            color: bar.tint
        }
    }
}
