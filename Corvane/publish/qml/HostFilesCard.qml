import QtQuick
import Corvane.Design

// What the folder for podcast hosts holds, one chip per kind of file (ticked once it is ready to
// go), with the button that makes the folder or, once it is made, shows it in Files, and the way
// to Spotify for Creators.
Rectangle {
    id: card
    objectName: "hostFilesCard"
    required property QtObject publish
    readonly property var shown: publish.hostFiles
    implicitHeight: column.implicitHeight + 36
    radius: 20
    color: Theme.colors.surfaceRaised
    border.width: 0.5
    border.color: Theme.colors.separatorToken
    antialiasing: true

    Column {
        id: column
        x: 18
        y: 18
        width: card.width - 36
        spacing: 14
        Row {
            width: column.width
            spacing: 12
            Rectangle {
                width: 36; height: 36
                radius: 10
                color: Theme.colors.successSoft
                antialiasing: true
                IconView {
                    anchors.centerIn: parent
                    width: 15; height: 15
                    icon: "sf:shippingbox"
                    size: 15
                    color: Theme.colors.success
                    Accessible.ignored: true
                }
            }
            Column {
                width: column.width - 36 - 12
                spacing: 2
                StyledText {
                    width: parent.width
                    textStyle: "textHeadline"
                    color: Theme.colors.labelToken
                    wrapMode: Text.Wrap
                    text: card.publish.texts.hostFilesTitle
                }
                StyledText {
                    width: parent.width
                    textStyle: "textCaption"
                    color: Theme.colors.tertiaryLabelToken
                    wrapMode: Text.Wrap
                    text: card.publish.texts.hostFilesText
                }
            }
        }
        WrapStack {
            objectName: "hostFileChips"
            width: column.width
            spacing: 6
            lineSpacing: 6
            Repeater {
                model: card.shown.chips
                // Ticked once the file is in the made folder and ready to go.
                delegate: Tag {
                    required property var modelData
                    label: modelData.label
                    icon: modelData.ready ? "sf:checkmark" : ""
                    tone: modelData.ready ? "success" : "neutral"
                }
            }
        }
        Row {
            spacing: 8
            ButtonView {
                objectName: "folderButton"
                title: card.shown.folderTitle
                icon: card.shown.folderIcon
                style: "secondary"
                size: "small"
                onClicked: card.publish.pressFolder()
            }
            ButtonView {
                objectName: "spotifyButton"
                title: card.publish.texts.openSpotify
                icon: "sf:arrow.up.right"
                style: "ghost"
                size: "small"
                onClicked: card.publish.openHost()
            }
        }
    }
}
