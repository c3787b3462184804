import QtQuick
import Corvane.Design
import Corvane.Navigation

// The capsule that opens the command palette; the shortcut it shows belongs to the menu commands.
Item {
    id: button
    objectName: "paletteButton"
    implicitWidth: row.implicitWidth + 24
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
            anchors.verticalCenter: parent.verticalCenter
            icon: "sf:magnifyingglass"
            size: 11
            color: Theme.colors.tertiaryLabelToken
        }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textCallout"
            color: Theme.colors.tertiaryLabelToken
            text: Navigation.texts.askOrJump
        }
        StyledText {
            objectName: "paletteKeys"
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
