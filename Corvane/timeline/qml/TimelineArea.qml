import QtQuick
import Corvane.Design
import Corvane.Timeline

// The edit stage's timeline: a vertically scrolling stack of lanes with the timeline canvas drawn
// across them, a header at the left of each lane and, at the right end of each music and sound
// lane, its add button, which steps aside while a clip runs under it.
//
// Give it the edit stage's model as `edit` (an EditData, or any owner with the same members); the
// canvas takes its content from it and is handed every new content through the model's
// `timeline` controller. `endRoom` follows the widest add button measured so far.
Rectangle {
    id: area
    objectName: "timelineArea"
    property QtObject edit
    // The widest add button measured so far; it only grows.
    property real addWidth: 0
    readonly property real endRoom: addWidth > 0 ? addWidth + 8 : 0
    readonly property alias canvas: canvas
    readonly property real available: Math.max(height - 16, 0)

    color: Theme.colors.bgSunken

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: stack.height + 16
        interactive: area.available < canvas.lanesHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Item {
            id: stack
            x: 16
            width: Math.max(scroller.width - 32, 0)
            height: Math.max(area.available, canvas.lanesHeight)

            Repeater {
                model: canvas.lanes
                delegate: Rectangle {
                    required property var modelData
                    y: modelData.y
                    width: stack.width
                    height: modelData.height
                    radius: 10
                    color: Theme.colors.surface
                }
            }

            TimelineCanvas {
                id: canvas
                objectName: "timelineCanvas"
                width: stack.width
                height: stack.height
                owner: area.edit
                controller: area.edit ? area.edit.timeline : null
                endRoom: area.endRoom
                visibleHeight: scroller.height
                focus: true
            }

            Repeater {
                model: canvas.lanes
                delegate: Item {
                    id: lane
                    required property var modelData
                    readonly property var info: area.edit ? area.edit.trackHeader(modelData.track, canvas.revision) : ({})
                    visible: info.exists === true
                    y: modelData.y
                    width: stack.width
                    height: modelData.height

                    TrackHeader {
                        x: 10
                        width: 70
                        height: lane.height
                        edit: area.edit
                        info: lane.info
                    }

                    StepAside {
                        visible: lane.modelData.kind !== "voice"
                        enabled: visible
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        timeline: area.edit && visible ? area.edit.timeline : null
                        track: lane.modelData.track
                        onWidthChanged: if (visible) area.addWidth = Math.max(area.addWidth, width)
                        Component.onCompleted: if (visible) area.addWidth = Math.max(area.addWidth, width)

                        AddToTrack {
                            kind: lane.modelData.kind
                            onActivated: area.edit.openPickerFor(lane.modelData.kind)
                        }
                    }
                }
            }
        }
    }
}
