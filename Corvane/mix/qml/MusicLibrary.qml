import QtQuick
import Corvane.Design
import Corvane.Mix

// The brand kit's music picker: the built-in music and None as chips, your own file, or cancel.
// `look` is MusicLooks.library(keeping); `picked` gives a starter sound's identifier, or an
// empty text for None.
Rectangle {
    id: library
    property var look: MusicLooks.library(false)
    signal picked(string starter)
    signal chooseFile()
    signal cancel()
    implicitHeight: column.implicitHeight + 24
    radius: 14
    color: Theme.colors.surfaceRaised

    Column {
        id: column
        x: 12; y: 12
        width: library.width - 24
        spacing: 8
        StyledText { textStyle: "textCaption"; color: Theme.colors.secondaryLabelToken; text: library.look.line || "" }
        WrapStack {
            width: parent.width
            spacing: 6
            lineSpacing: 6
            Repeater {
                model: library.look.chips || []
                delegate: Rectangle {
                    required property var modelData
                    objectName: "musicChip"
                    // The wrapping flow lays chips out at their implicit size.
                    implicitWidth: chip.implicitWidth + 24
                    implicitHeight: chip.implicitHeight + 12
                    radius: height / 2
                    color: Theme.colors.surfaceHigh
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.title
                    Accessible.onPressAction: library.picked(modelData.starter)
                    StyledText { id: chip; anchors.centerIn: parent; textStyle: "textCaption"; text: modelData.title }
                    TapHandler { onTapped: library.picked(modelData.starter) }
                }
            }
        }
        Row {
            spacing: 8
            ButtonView {
                title: library.look.choose || ""
                icon: "sf:folder"
                style: "secondary"
                size: "small"
                enabled: library.look.chooseEnabled || false
                opacity: enabled ? 1 : 0.4
                onClicked: library.chooseFile()
            }
            ButtonView { title: library.look.cancel || ""; style: "ghost"; size: "small"; onClicked: library.cancel() }
        }
    }
}
