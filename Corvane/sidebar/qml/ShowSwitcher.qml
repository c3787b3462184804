import QtQuick
import Corvane.Design
import Corvane.Sidebar

// The sidebar's header: the current show's badge, name and show line; a click opens the menu
// of every show under it.
Column {
    id: switcher
    property QtObject router
    property QtObject library
    readonly property ShowSwitcherData model: ShowSwitcherData {
        router: switcher.router
        library: switcher.library
    }

    spacing: 0

    // Escape closes the open menu wherever the keyboard focus is.
    Shortcut {
        sequence: "Escape"
        enabled: switcher.model.open
        onActivated: switcher.model.close()
        onActivatedAmbiguously: switcher.model.close()
    }

    Item {
        id: header
        objectName: "showSwitcher"
        width: parent.width
        height: 32 + 12
        Accessible.role: Accessible.Button
        Accessible.name: switcher.model.showLine ? switcher.model.name + ", " + switcher.model.showLine
                                                 : switcher.model.name
        Accessible.description: switcher.model.hint
        Accessible.onPressAction: switcher.model.toggle()

        Row {
            anchors { left: parent.left; leftMargin: 12; right: parent.right; rightMargin: 12; top: parent.top }
            spacing: 10
            Rectangle {
                objectName: "showBadge"
                width: 32
                height: 32
                radius: 8
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.colors.showArtLight }
                    GradientStop { position: 1; color: Theme.colors.showArtDeep }
                }
                StyledText {
                    anchors.centerIn: parent
                    textStyle: "textShowMark"
                    color: Theme.colors.coverText
                    text: switcher.model.initials
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 32 - 10 - 10 - 10
                spacing: 1
                StyledText {
                    objectName: "wordmark"
                    width: parent.width
                    textStyle: switcher.model.name === "" ? "textShowMark" : "textHeadline"
                    text: switcher.model.name === "" ? "Corvane" : switcher.model.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                StyledText {
                    objectName: "showLine"
                    visible: switcher.model.name !== ""
                    textStyle: "textCaption"
                    color: Theme.colors.tertiaryLabelToken
                    // A space while the library is read, so the line keeps its height and the
                    // name does not move when the count comes.
                    text: switcher.model.showLine || " "
                }
            }
            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: "sf:chevron.up.chevron.down"
                size: 10
                weight: Font.DemiBold
                color: Theme.colors.tertiaryLabelToken
            }
        }
        TapHandler { onTapped: switcher.model.toggle() }
    }

    StyledText {
        objectName: "showsProblem"
        visible: text !== ""
        x: 12
        width: parent.width - 24
        bottomPadding: 8
        textStyle: "textCaption"
        color: Theme.colors.destructive
        wrapMode: Text.WordWrap
        text: switcher.model.problem
    }

    Item {
        width: parent.width
        height: switcher.model.open ? menu.height + 10 : 0
        visible: switcher.model.open
        clip: true
        Enter {
            x: 8
            width: parent.width - 16
            height: menu.height
            preset: "fromTop"
            ShowsMenu {
                id: menu
                width: parent.width
                model: switcher.model
            }
        }
    }
}
