import QtQuick
import Corvane.Design
import Corvane.Navigation

// The capsule that opens the command palette; the shortcut it shows belongs to the menu commands.
// Where the toolbar has no room for its words (`compact`), it shows the magnifying glass alone.
Item {
    id: button
    objectName: "paletteButton"
    property bool compact: false
    // The width with its words.
    readonly property real fullWidth: glass.size + ask.implicitWidth + keys.implicitWidth + 2 * row.spacing + 24
    implicitWidth: compact ? implicitHeight : fullWidth
    implicitHeight: 32
    Accessible.role: Accessible.Button
    Accessible.name: Navigation.texts.askOrJump
    Accessible.onPressAction: Navigation.router.isPaletteOpen = true

    ViewGlass {
        anchors.fill: parent
        capsule: true
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        IconView {
            id: glass
            anchors.verticalCenter: parent.verticalCenter
            icon: "sf:magnifyingglass"
            size: 11
            color: Theme.colors.tertiaryLabelToken
        }
        StyledText {
            id: ask
            visible: !button.compact
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textCallout"
            color: Theme.colors.tertiaryLabelToken
            text: Navigation.texts.askOrJump
        }
        StyledText {
            id: keys
            objectName: "paletteKeys"
            visible: !button.compact
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textMono"
            color: Theme.colors.tertiaryLabelToken
            text: Navigation.texts.paletteShortcut
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: Navigation.router.isPaletteOpen = true
    }
}
