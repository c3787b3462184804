import QtQuick
import Corvane.Design

// The palette's footer: the key hints and the brain the Producer runs on.
Item {
    id: footer
    objectName: "paletteFooter"
    property string brain
    property var texts

    implicitHeight: moveHint.implicitHeight + 20
    Row {
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14
        StyledText {
            id: moveHint
            textStyle: "textCaption"
            color: Theme.colors.tertiaryLabelToken
            text: footer.texts.toMove
        }
        StyledText {
            textStyle: "textCaption"
            color: Theme.colors.tertiaryLabelToken
            text: footer.texts.toOpen
        }
    }
    StyledText {
        objectName: "paletteBrain"
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        textStyle: "textCaption"
        color: Theme.colors.tertiaryLabelToken
        text: footer.brain
    }
}
