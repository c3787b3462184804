import QtQuick
import Corvane.Design
import Corvane.Navigation

// What "Check for Updates…" found (or that it is asking), over the window until it is closed.
Rectangle {
    id: notice
    objectName: "updateNotice"
    readonly property PackageUpdates updates: Navigation.updates
    visible: updates.shown
    color: Theme.colors.scrim

    // Clicks and the wheel stop here, not on the page beneath.
    MouseArea {
        anchors.fill: parent
        onWheel: wheel => wheel.accepted = true
    }
    Shortcut {
        sequence: "Escape"
        enabled: notice.visible
        onActivated: notice.updates.shown = false
    }

    Rectangle {
        anchors.centerIn: parent
        width: 440
        height: column.implicitHeight + 40
        radius: 16
        color: Theme.colors.surfaceRaised
        border.width: 0.5
        border.color: Theme.colors.separatorStrong

        Column {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 12
            StyledText {
                objectName: "updateTitle"
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: "textHeadline"
                color: Theme.colors.labelToken
                text: notice.updates.title
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            StyledText {
                objectName: "updateAnswer"
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: "textBody"
                color: Theme.colors.labelToken
                text: notice.updates.answer
                // Read whole, as the lines it wraps into are not.
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Rectangle {
                objectName: "updateClose"
                anchors.right: parent.right
                width: label.implicitWidth + 28
                height: 32
                radius: 16
                color: Theme.colors.accentToken
                Accessible.role: Accessible.Button
                Accessible.name: label.text
                Accessible.onPressAction: notice.updates.shown = false
                StyledText {
                    id: label
                    anchors.centerIn: parent
                    textStyle: "textCallout"
                    color: "white"
                    text: Navigation.texts.updatesClose
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: notice.updates.shown = false
                }
            }
        }
    }
}
