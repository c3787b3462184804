import QtQuick
import Corvane.Timeline

// A lane's overlay that the timeline controller fades out, and makes untouchable, while a block
// runs under it, and fades back in afterwards.
Item {
    id: root
    property TimelineController timeline
    property string track
    default property alias content: holder.data
    readonly property bool aside: state.aside

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    width: implicitWidth
    height: implicitHeight
    opacity: state.opacity

    StepAsideState {
        id: state
        timeline: root.timeline
        track: root.track
    }
    Item {
        id: holder
        anchors.fill: parent
        visible: !state.hidden
        enabled: !state.aside
    }
}
