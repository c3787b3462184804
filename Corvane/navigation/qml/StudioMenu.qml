import QtQuick
import Corvane.Design
import Corvane.Navigation

// The application's menu, for a window without a menu bar: a round button beside the window's
// buttons opening the studio's menus with their commands, each with its key. It takes no focus,
// so a field being typed in keeps it and Undo stays the field's.
Item {
    id: menu
    objectName: "studioMenu"
    required property StudioCommands commands
    width: 24
    height: 24
    readonly property bool opened: popups.item ? popups.item.opened : false

    function open() {
        popups.active = true
        popups.item.open()
    }

    Accessible.role: Accessible.Button
    Accessible.name: Navigation.texts.menu
    Accessible.onPressAction: open()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: menu.opened || button.containsMouse ? Theme.colors.fillSelected : "transparent"
    }
    IconView {
        anchors.centerIn: parent
        icon: "sf:line.3.horizontal"
        size: 12
        color: Theme.colors.secondaryLabelToken
    }
    MouseArea {
        id: button
        anchors.fill: parent
        hoverEnabled: true
        onClicked: menu.opened ? popups.item.close() : menu.open()
    }

    // The menus come by URL on the first opening and stay: the window's start makes none of them
    // and loads none of Qt Quick's controls for them.
    Loader {
        id: popups
        anchors.fill: parent
        active: false
        Component.onCompleted: setSource("StudioMenuPopup.qml", {commands: menu.commands})
    }
}
