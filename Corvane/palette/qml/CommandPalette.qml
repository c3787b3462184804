import QtQuick
import Corvane.Design
import Corvane.Palette

// The command palette over the whole window: a dimmed layer that closes it when clicked, and the
// panel near the top with the query field, the results and the footer. Keys in the field move the
// highlight, open the highlighted row and close the palette.
Item {
    id: palette
    objectName: "commandPalette"
    required property PaletteData model
    readonly property var texts: model.texts

    // Each opening starts afresh: an empty query with the first row highlighted, typing at once.
    function restart() {
        model.query = ""
        field.forceActiveFocus()
    }
    Component.onCompleted: field.forceActiveFocus()

    Rectangle {
        id: scrim
        objectName: "paletteScrim"
        anchors.fill: parent
        color: Theme.colors.scrim
        Accessible.role: Accessible.Button
        Accessible.name: palette.texts.close
        Accessible.onPressAction: palette.model.close()
        MouseArea {
            anchors.fill: parent
            onClicked: palette.model.close()
        }
    }

    Rectangle {
        id: panel
        objectName: "palettePanel"
        y: 150
        anchors.horizontalCenter: parent.horizontalCenter
        width: 640
        height: column.implicitHeight
        radius: 20
        color: Theme.colors.surfaceRaised

        // The panel's own background takes clicks that miss every row.
        MouseArea {
            anchors.fill: parent
        }

        Column {
            id: column
            width: parent.width

            Item {
                width: parent.width
                height: Math.max(field.implicitHeight, 24) + 28
                IconView {
                    id: glass
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "sf:magnifyingglass"
                    size: 15
                    color: Theme.colors.tertiaryLabelToken
                    Accessible.ignored: true
                }
                TextInput {
                    id: field
                    objectName: "paletteField"
                    anchors { left: glass.right; leftMargin: 10; right: esc.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                    font: TypeScale.font("textTitle2")
                    color: Theme.colors.labelToken
                    selectionColor: Theme.colors.accentSoft
                    selectedTextColor: Theme.colors.labelToken
                    clip: true
                    text: palette.model.query
                    onTextChanged: if (text !== palette.model.query) palette.model.query = text
                    Accessible.role: Accessible.EditableText
                    Accessible.name: palette.texts.field
                    Keys.onUpPressed: palette.model.move(-1)
                    Keys.onDownPressed: palette.model.move(1)
                    Keys.onReturnPressed: palette.model.open()
                    Keys.onEnterPressed: palette.model.open()
                    Keys.onEscapePressed: palette.model.close()
                    StyledText {
                        objectName: "palettePlaceholder"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: field.text === ""
                        textStyle: "textTitle2"
                        color: Theme.colors.tertiaryLabelToken
                        text: palette.texts.placeholder
                    }
                }
                Tag {
                    id: esc
                    anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                    label: palette.texts.escape
                    tone: "neutral"
                }
            }
            Rectangle { width: parent.width; height: 1; color: Theme.colors.separatorToken }
            PaletteResults {
                width: parent.width
                model: palette.model
            }
            Rectangle { width: parent.width; height: 1; color: Theme.colors.separatorToken }
            PaletteFooter {
                width: parent.width
                texts: palette.texts
                brain: palette.model.brainName
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "transparent"
            border.width: 1
            border.color: Theme.colors.separatorStrong
        }
    }
}
