import QtQuick
import Corvane.Design
import Corvane.Mix

// One brand music slot: play what it holds, its name and its music, and "Change". `look` is
// MusicLooks.row(...) of the slot; the brand kit hears `listen` and `change`.
Item {
    id: row
    property var look: ({})
    signal listen()
    signal change()
    implicitHeight: Math.max(28, texts.implicitHeight)

    Rectangle {
        id: play
        objectName: "musicPlay"
        width: 28; height: 28
        radius: 14
        anchors.verticalCenter: parent.verticalCenter
        color: Theme.colors.surfaceRaised
        opacity: row.look.opacity || 0.4
        Accessible.role: Accessible.Button
        Accessible.name: row.look.playLabel || ""
        Accessible.onPressAction: if (row.look.listens) row.listen()
        IconView { anchors.centerIn: parent; icon: row.look.icon || ""; size: 10; Accessible.ignored: true }
        TapHandler { onTapped: if (row.look.listens) row.listen() }
    }
    Column {
        id: texts
        anchors { left: play.right; leftMargin: 10; right: changeButton.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
        spacing: 1
        StyledText { textStyle: "textCaption"; color: Theme.colors.secondaryLabelToken; text: row.look.slotName || "" }
        StyledText { objectName: "musicRowName"; width: parent.width; textStyle: "textHeadline"; text: row.look.musicName || ""; maximumLineCount: 1; elide: Text.ElideRight }
    }
    ButtonView {
        id: changeButton
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        title: row.look.change || ""
        style: "ghost"
        size: "small"
        onClicked: row.change()
    }
}
