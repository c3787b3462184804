import QtQuick
import Corvane.Design

// One Producer brain as a selectable card: the selection mark, the icon tile, the name over the
// detail, and the status tag. Dimmed when the brain cannot run; clickable either way.
Item {
    id: row
    property var brain
    signal choose()
    readonly property bool selected: brain.selected

    implicitHeight: Math.max(30, texts.implicitHeight) + 24
    opacity: brain.ready ? 1 : 0.55

    Accessible.role: Accessible.Button
    Accessible.name: brain.name
    Accessible.description: brain.detail + ", " + brain.status
    Accessible.selected: selected
    Accessible.onPressAction: row.choose()

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: row.selected ? Theme.colors.fillSelected : Theme.colors.fillSubtle
        border.width: 0.5
        border.color: Theme.colors.glassStroke
        antialiasing: true
    }
    Row {
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 28 - tag.width - 12
        spacing: 12
        IconView {
            objectName: "selectionMark"
            anchors.verticalCenter: parent.verticalCenter
            width: 13; height: 13
            icon: row.selected ? "sf:largecircle.fill.circle" : "sf:circle"
            size: 13
            color: row.selected ? Theme.colors.accentToken : Theme.colors.tertiaryLabelToken
            Accessible.ignored: true
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 30; height: 30
            radius: 10
            color: Theme.colors.surfaceHigh
            IconView {
                anchors.centerIn: parent
                width: 13; height: 13
                icon: row.brain.icon
                size: 13
                color: Theme.colors.labelToken
                Accessible.ignored: true
            }
        }
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 13 - 30 - 24
            spacing: 2
            StyledText {
                objectName: "brainName"
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: "textHeadline"
                text: row.brain.name
                Accessible.ignored: true
            }
            // What the brain needs, on as many lines as the row's width asks.
            StyledText {
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: "textCallout"
                color: Theme.colors.tertiaryLabelToken
                text: row.brain.detail
                Accessible.ignored: true
            }
        }
    }
    Tag {
        id: tag
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        label: row.brain.status
        tone: "neutral"
    }
    TapHandler {
        onTapped: row.choose()
    }
}
