import QtQuick
import Corvane.Design
import Corvane.Navigation
import Corvane.Producer

// The card at the foot of the sidebar: whether the Producer can run and on which brain, leading
// to Settings; under it the gear that leads there too.
Column {
    id: status
    objectName: "producerStatus"
    property QtObject producer: ProducerViews.producer
    readonly property bool ready: producer ? producer.ready : false
    // The dot breathes only while a turn runs: a still window draws no frames.
    readonly property bool working: producer ? producer.isWorking : false
    readonly property color stateColor: ready ? Theme.colors.success : Theme.colors.tertiaryLabelToken

    padding: 12
    spacing: 10

    Rectangle {
        id: card
        objectName: "producerStatusCard"
        width: status.width - 2 * status.padding
        height: lines.implicitHeight + 20
        radius: 14
        color: Theme.colors.fillSubtle
        border.width: 0.5
        border.color: Theme.colors.glassStroke
        Accessible.role: Accessible.Button
        Accessible.name: title.text + ", " + detail.text
        Accessible.onPressAction: status.producer.openSettings()

        Item {
            id: dot
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            Loop {
                anchors.fill: parent
                preset: "pulse"
                active: status.working
                Rectangle {
                    width: 8
                    height: 8
                    radius: 4
                    color: Qt.rgba(status.stateColor.r, status.stateColor.g, status.stateColor.b, 0.35)
                }
            }
            Rectangle {
                anchors.centerIn: parent
                width: 5
                height: 5
                radius: 2.5
                color: status.stateColor
            }
        }
        Column {
            id: lines
            anchors { left: dot.right; leftMargin: 10; right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            spacing: 1
            StyledText {
                id: title
                objectName: "producerStatusTitle"
                width: parent.width
                textStyle: "textHeadline"
                wrapMode: Text.Wrap
                text: status.producer ? status.producer.statusTitle : ""
            }
            StyledText {
                id: detail
                objectName: "producerStatusDetail"
                width: parent.width
                textStyle: "textCaption"
                color: Theme.colors.tertiaryLabelToken
                maximumLineCount: 1
                elide: Text.ElideRight
                text: status.producer ? status.producer.statusDetail : ""
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: status.producer.openSettings()
        }
    }
    Item {
        width: card.width
        height: gear.height
        IconButton {
            id: gear
            objectName: "settingsButton"
            anchors.right: parent.right
            anchors.rightMargin: 4
            icon: "sf:gearshape"
            label: "Settings"
            selected: status.producer ? status.producer.settingsShown : false
            onClicked: status.producer.openSettings()
        }
    }
}
