import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Timeline

// The head of a lane: for a voice track its colour, name, mute and "Hear only"; for a music or
// sounds track what the lane holds. `info` is the edit stage's trackHeader() of the lane's track.
// A name too long for the header ends elided; the whole name shows while the pointer rests on it
// and at the head of the track's menu, which a click on the name or a secondary click on the
// header opens (Mute, Hear only, and recordings brought in: onto it, or a person's own track).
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
                // The name opens the track's menu, which shows it whole.
                Accessible.role: Accessible.Button
                Accessible.name: header.name
                Accessible.onPressAction: trackMenu.open()
                TapHandler { onTapped: trackMenu.open() }
                HoverHandler { id: nameHover }
                ToolTip {
                    objectName: "trackNameTip"
                    // Not over the menu the name opened, which shows the name whole itself.
                    visible: nameHover.hovered && nameText.truncated && !trackMenu.opened
                    delay: 500
                    text: header.name
                }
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

    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: header.info.kind === "voice"
        onTapped: trackMenu.open()
    }

    // The track's menu: its whole name, then its switches.
    Popup {
        id: trackMenu
        objectName: "trackMenu"
        y: header.height / 2
        // Kept inside the window: near its foot the menu moves up rather than running past it.
        margins: 8
        padding: 6
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        // Whether the track's words can be heard again is asked as the menu opens.
        property string againTitle
        onAboutToShow: againTitle = header.edit && header.info.id ? header.edit.transcribeAgainTitle(header.info.id) : ""

        background: Rectangle {
            radius: 12
            color: Theme.colors.surfaceRaised
            border.width: 0.5
            border.color: Theme.colors.separatorStrong
            ShadowPopover { corner: 12 }
        }
        contentItem: Column {
            width: 220
            // Escape as a shortcut of the window, whatever holds the focus, as the studio's menu
            // takes it.
            Shortcut {
                sequence: "Escape"
                enabled: trackMenu.opened
                onActivated: trackMenu.close()
                onActivatedAmbiguously: trackMenu.close()
            }
            StyledText {
                objectName: "trackMenuName"
                width: parent.width
                leftPadding: 10
                rightPadding: 10
                topPadding: 6
                bottomPadding: 4
                textStyle: "textCaption"
                color: Theme.colors.secondaryLabelToken
                wrapMode: Text.Wrap
                text: header.name
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            MenuRow {
                title: (header.info.muted === true ? qsTr("Unmute ") : qsTr("Mute ")) + header.name
                onRun: header.edit.toggleMute(header.info.id)
            }
            MenuRow {
                title: qsTr("Hear only ") + header.name
                onRun: header.edit.toggleSolo(header.info.id)
            }
            // Recordings brought in at any time: more for this track, or another person's.
            MenuRow {
                title: header.info.addRecordings || ""
                onRun: header.edit.askRecordings(header.info.id)
            }
            MenuRow {
                title: header.info.addPerson || ""
                onRun: header.edit.askRecordings("")
            }
            // The track's words heard anew by the best model here, as one undo step.
            MenuRow {
                visible: title !== ""
                title: trackMenu.againTitle
                onRun: header.edit.transcribeTrackAgain(header.info.id)
            }
        }
    }

    component MenuRow: Item {
        id: item
        property string title
        signal run()
        width: 220
        // A long track name takes the row a second line rather than being cut.
        height: Math.max(26, rowTitle.implicitHeight + 8)
        Accessible.role: Accessible.MenuItem
        Accessible.name: title
        Accessible.onPressAction: activate()
        function activate() {
            trackMenu.close()
            item.run()
        }
        Rectangle {
            anchors.fill: parent
            radius: 6
            color: pointer.hovered ? Theme.colors.fillSelected : "transparent"
        }
        StyledText {
            id: rowTitle
            x: 10
            width: parent.width - 20
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textBody"
            wrapMode: Text.Wrap
            text: item.title
        }
        HoverHandler { id: pointer }
        TapHandler { onTapped: item.activate() }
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
