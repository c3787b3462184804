import QtQuick
import Corvane.Design
import Corvane.Record

// The voice lane under the prompter: the voice track's dot and name beside a thin live wave.
Rectangle {
    id: lane
    objectName: "recordLane"
    required property RecordData record
    implicitHeight: 72 + 8 + 16
    color: Theme.colors.bgSunken

    Rectangle {
        x: 16
        y: 8
        width: lane.width - 32
        height: 72
        radius: 10
        color: Theme.colors.surface
        Row {
            x: 10
            width: parent.width - 20
            height: parent.height
            spacing: 16
            Row {
                width: 70
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7
                    height: 7
                    radius: 3.5
                    color: Theme.colors[lane.record.laneColor]
                }
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 57
                    textStyle: "textCaption"
                    color: Theme.colors.secondaryLabelToken
                    text: lane.record.laneName
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
            LiveWave {
                objectName: "laneWave"
                // Drawn in a layer of its own, with a renderer of its own (see LiveWave.hpp).
                layer.enabled: true
                width: parent.width - 86
                height: parent.height
                record: lane.record
                full: false
                recording: lane.record.recording
                still: lane.record.sourceCount === 0
                recordingColor: Theme.colors.speakerHost
                restColor: Theme.colors.tertiaryLabelToken
                lineColor: Theme.colors.separatorToken
                Accessible.role: Accessible.Graphic
                Accessible.name: qsTranslate("Corvane", "Your voice, live")
            }
        }
    }
}
