import QtQuick
import Corvane.Design

// One processor of the chain: its icon, name and what it does, a meter of how strongly it
// works, its setting and its switch. Everything shown comes from the owner's row. The name and
// what it does take the room the row has beside the meter, and wrap rather than cut off.
Rectangle {
    id: row
    property string name
    property string detail
    property string icon
    property bool on
    property real bar
    property string value
    property string iconColor: "tertiaryLabelToken"
    property string nameColor: "secondaryLabelToken"
    property string meterColor: "quaternaryLabelToken"
    property string switchColor: "surfaceHigh"
    signal toggled()

    implicitHeight: Math.max(30, texts.implicitHeight) + 22
    radius: 14
    color: Theme.colors.surfaceRaised

    Row {
        id: line
        anchors { left: parent.left; right: parent.right; leftMargin: 14; rightMargin: 14; verticalCenter: parent.verticalCenter }
        spacing: 12
        // Everything but the texts' column.
        readonly property real fixed: 30 + 160 + 60 + 32 + 4 * spacing

        Rectangle {
            width: 30; height: 30
            radius: 10
            color: Theme.colors.surfaceHigh
            anchors.verticalCenter: parent.verticalCenter
            IconView { anchors.centerIn: parent; icon: row.icon; size: 13; color: Theme.colors[row.iconColor] }
        }
        Column {
            id: texts
            width: Math.max(150, line.width - line.fixed)
            spacing: 2
            anchors.verticalCenter: parent.verticalCenter
            StyledText { width: parent.width; textStyle: "textHeadline"; color: Theme.colors[row.nameColor]; text: row.name; wrapMode: Text.WordWrap }
            StyledText {
                objectName: "moduleDetail"
                width: parent.width
                textStyle: "textCallout"
                color: Theme.colors.tertiaryLabelToken
                text: row.detail
                wrapMode: Text.WordWrap
            }
        }
        Rectangle {
            objectName: "moduleMeter"
            width: 160; height: 4
            radius: 2
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.colors.progressTrack
            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, row.bar))
                height: parent.height
                radius: 2
                color: Theme.colors[row.meterColor]
            }
        }
        StyledText {
            objectName: "moduleValue"
            width: 60
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            textStyle: "textMono"
            color: Theme.colors.secondaryLabelToken
            text: row.value
            wrapMode: Text.WordWrap
        }
        MixSwitch {
            objectName: "moduleSwitch"
            anchors.verticalCenter: parent.verticalCenter
            on: row.on
            fill: row.switchColor
            name: row.name
            onToggled: row.toggled()
        }
    }
}
