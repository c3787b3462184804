import QtQuick
import Corvane.Design

// One idea of the current show that can be taken as the research topic: a light bulb, the idea
// as it was written, and an arrow up towards the topic. A tap anywhere on it uses it; it reads as
// one button.
Item {
    id: row
    objectName: "ideaRow"
    property string idea
    signal use()

    implicitHeight: words.implicitHeight + 18
    Accessible.role: Accessible.Button
    Accessible.name: idea
    Accessible.onPressAction: row.use()

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Theme.colors.surface
    }
    IconView {
        id: bulb
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 12; height: 12
        icon: "sf:lightbulb"
        size: 12
        color: Theme.colors.tertiaryLabelToken
        Accessible.ignored: true
    }
    StyledText {
        id: words
        anchors { left: bulb.right; leftMargin: 10; right: arrow.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
        textStyle: "textBody"
        color: Theme.colors.labelToken
        wrapMode: Text.WordWrap
        text: row.idea
        Accessible.ignored: true
    }
    IconView {
        id: arrow
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        width: 10; height: 10
        icon: "sf:arrow.up.left"
        size: 10
        color: Theme.colors.tertiaryLabelToken
        Accessible.ignored: true
    }
    TapHandler {
        onTapped: row.use()
    }
}
