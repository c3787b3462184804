import QtQuick
import QtQuick.Controls
import Corvane.Design

// A menu of choices in the studio's look (the raised surface, its hairline and the popover's
// shadow), as tall as its rows up to `maximumHeight` and scrolled past that, so that a long list
// never reaches past the window. `choices` lists {label, code}; a row chosen closes the menu and
// gives its code.
Popup {
    id: menu
    property var choices: []
    property real maximumHeight: 280
    property real rowWidth: 200
    signal chosen(var code)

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
    contentItem: ListView {
        id: list
        implicitWidth: menu.rowWidth
        implicitHeight: Math.min(contentHeight, menu.maximumHeight - menu.topPadding - menu.bottomPadding)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: menu.choices
        ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
        // The menu takes no focus, so Escape reaches it as a shortcut of the window, whatever holds
        // the focus. It lives inside the popup: an open popup blocks the window's shortcuts outside it.
        Shortcut {
            sequence: "Escape"
            enabled: menu.opened
            onActivated: menu.close()
            onActivatedAmbiguously: menu.close()
        }
        delegate: Item {
            id: row
            required property var modelData
            width: list.width
            height: 26
            Accessible.role: Accessible.MenuItem
            Accessible.name: modelData.label
            Accessible.onPressAction: choose()
            function choose() {
                menu.close()
                menu.chosen(row.modelData.code)
            }
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: pointer.hovered ? Theme.colors.fillSelected : "transparent"
            }
            StyledText {
                x: 10
                width: parent.width - 20
                anchors.verticalCenter: parent.verticalCenter
                textStyle: "textBody"
                wrapMode: Text.NoWrap
                text: row.modelData.label
            }
            HoverHandler { id: pointer }
            TapHandler { onTapped: row.choose() }
        }
    }
}
