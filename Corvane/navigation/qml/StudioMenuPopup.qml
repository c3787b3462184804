import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Navigation

// The studio menu's popup with the studio's menus and their commands, each with its key, made on
// the menu's first opening (see StudioMenu); it lies over the menu's button.
Item {
    id: holder
    required property StudioCommands commands
    readonly property var items: commands.items
    readonly property var menus: commands.menus
    readonly property bool opened: popup.opened

    function open() { popup.open() }
    function close() { popup.close() }

    Popup {
        id: popup
        objectName: "studioMenuPopup"
        y: holder.height + 6
        padding: 6
        focus: false
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: Rectangle {
            radius: 12
            color: Theme.colors.surfaceRaised
            border.width: 0.5
            border.color: Theme.colors.separatorStrong
            ShadowPopover { corner: 12 }
        }
        contentItem: Column {
            width: 260
            // The menu takes no focus, so Escape reaches it as a shortcut of the window, whatever
            // holds the focus (a page that keeps it for itself included). It lives inside the
            // popup: an open popup blocks the window's shortcuts outside it.
            Shortcut {
                sequence: "Escape"
                enabled: popup.opened
                onActivated: popup.close()
                onActivatedAmbiguously: popup.close()
            }
            Repeater {
                model: holder.menus
                delegate: Column {
                    required property string modelData
                    readonly property string menuName: modelData
                    width: 260
                    StyledText {
                        leftPadding: 10
                        topPadding: 6
                        bottomPadding: 2
                        textStyle: "textMicro"
                        color: Theme.colors.tertiaryLabelToken
                        text: parent.menuName
                        Accessible.role: Accessible.Heading
                    }
                    Repeater {
                        model: holder.items.filter(item => item.menu === parent.menuName)
                        delegate: Column {
                            required property var modelData
                            width: 260
                            Rectangle {
                                visible: modelData.separatorBefore
                                x: 10
                                width: parent.width - 20
                                height: visible ? 1 : 0
                                color: Theme.colors.separatorToken
                            }
                            Item {
                                objectName: "menuItem"
                                width: parent.width
                                height: 26
                                opacity: modelData.enabled ? 1 : 0.4
                                Accessible.role: Accessible.MenuItem
                                Accessible.name: modelData.title
                                Accessible.onPressAction: run()
                                function run() {
                                    if (!modelData.enabled) return
                                    popup.close()
                                    holder.commands.trigger(modelData.id)
                                }
                                Rectangle {
                                    anchors.fill: parent
                                    radius: 6
                                    color: row.containsMouse && modelData.enabled ? Theme.colors.fillSelected : "transparent"
                                }
                                StyledText {
                                    x: 10
                                    anchors.verticalCenter: parent.verticalCenter
                                    textStyle: "textBody"
                                    text: modelData.title
                                }
                                StyledText {
                                    anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                                    textStyle: "textCaption"
                                    color: Theme.colors.tertiaryLabelToken
                                    text: modelData.keys
                                }
                                MouseArea {
                                    id: row
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    onClicked: parent.run()
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
