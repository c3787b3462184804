import QtQuick
import Corvane.Design

// Shown in place of the research button when the Producer's brain cannot search the web: why,
// and the way to the settings where another brain is chosen.
Rectangle {
    id: note
    objectName: "needsAgentNote"
    property string message
    property string settingsText
    signal settings()

    implicitHeight: Math.max(words.implicitHeight, button.implicitHeight) + 24
    radius: 14
    color: Theme.colors.warningSoft

    IconView {
        id: mark
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 13; height: 13
        icon: "sf:exclamationmark.triangle"
        size: 13
        color: Theme.colors.warning
        Accessible.ignored: true
    }
    StyledText {
        id: words
        anchors { left: mark.right; leftMargin: 10; right: button.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
        textStyle: "textBody"
        color: Theme.colors.labelToken
        wrapMode: Text.WordWrap
        text: note.message
    }
    ButtonView {
        id: button
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        title: note.settingsText
        style: "secondary"
        size: "small"
        onClicked: note.settings()
    }
}
