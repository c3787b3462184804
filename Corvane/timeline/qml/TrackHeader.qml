import QtQuick
import Corvane.Design
import Corvane.Timeline

// The head of a lane: for a voice track its colour, name, mute and "Hear only"; for a music or
// sounds track what the lane holds. `info` is the edit stage's trackHeader() of the lane's track.
Item {
    id: header
    property QtObject edit
    property var info: ({})
    readonly property string name: TimelineTexts.trackName(info.name || "", info.voiceNumber || 1)

    Column {
        visible: header.info.kind === "voice"
        width: 70
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0
        // The name wraps at its words onto a second line, so that a file's name reads whole in
        // the header's width; the dot stands by its first line.
        Row {
            spacing: 6
            Rectangle {
                y: (nameText.lineHeightPoints - height) / 2
                width: 7
                height: 7
                radius: 3.5
                color: Theme.colors[TimelineTexts.palette(header.info.color || 0)]
            }
            StyledText {
                id: nameText
                objectName: "trackName"
                readonly property real lineHeightPoints: styleLineHeight > 0 ? styleLineHeight : 14
                width: 57
                textStyle: "textCaption"
                color: Theme.colors.secondaryLabelToken
                text: header.name
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
            }
        }
        Row {
            spacing: 2
            HeaderButton {
                objectName: "mute"
                icon: "sf:speaker.slash.fill"
                on: header.info.muted === true
                onColor: Theme.colors.warning
                label: qsTr("Mute ") + header.name
                onActivated: header.edit.toggleMute(header.info.id)
            }
            HeaderButton {
                objectName: "hearOnly"
                icon: "sf:headphones"
                on: header.info.solo === true
                onColor: Theme.colors.accentToken
                label: qsTr("Hear only ") + header.name
                onActivated: header.edit.toggleSolo(header.info.id)
            }
        }
    }

    Row {
        visible: header.info.kind === "music" || header.info.kind === "sound"
        width: 70
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: header.info.kind === "music" ? "sf:music.note" : "sf:speaker.wave.2"
            size: 9
            color: header.info.kind === "music" ? Theme.colors.music : Theme.colors.accentToken
            Accessible.ignored: true
        }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textCaption"
            color: Theme.colors.secondaryLabelToken
            text: header.info.kind === "music" ? qsTr("Music") : qsTr("Sounds")
        }
    }

    component HeaderButton: Item {
        id: button
        property string icon
        property bool on
        property color onColor
        property string label
        signal activated()
        width: 24
        height: 24
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.description: on ? qsTr("On") : qsTr("Off")
        Accessible.checkable: true
        Accessible.checked: on
        Accessible.onPressAction: button.activated()
        IconView {
            anchors.centerIn: parent
            icon: button.icon
            size: 10
            color: button.on ? button.onColor : Theme.colors.tertiaryLabelToken
        }
        TapHandler {
            onTapped: button.activated()
        }
    }
}
