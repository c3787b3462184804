import QtQuick
import QtQuick.Controls.Basic
import Corvane.Design
import Corvane.Navigation
import Corvane.BrandKit

// The brand kit page inside the place's frame (whose toolbar names it): the header, the look
// and preview cards, and the music and names cards, each pair side by side where the width
// allows and stacked where it does not. Every change goes through the page's model as one brand
// step of the show store; leaving the page stops any music heard through it.
Item {
    id: screen
    objectName: "brandKitScreen"
    required property BrandKitPage kit
    readonly property var texts: kit.texts

    Component.onDestruction: screen.kit.release()

    // The page's file chooser: one audio file for the slot whose picker asked.
    FileChooser {
        id: musicFiles
        objectName: "brandMusicChooser"
        kind: "music"
        nameFilters: [screen.texts.musicFiles]
        desk: Navigation.desk
        onChosen: (files) => screen.kit.chosen(files)
    }
    Connections {
        target: screen.kit
        function onFileAsked() { musicFiles.open() }
        // An opened music picker below the fold is scrolled into view once it is laid out.
        function onChoosingChanged() { if (screen.kit.choosing !== "") Qt.callLater(screen.showPicker) }
    }
    Connections {
        target: music.picker
        function onHeightChanged() { Qt.callLater(screen.showPicker) }
    }
    function showPicker() {
        const flick = scroll.contentItem
        const picker = music.picker
        if (!picker.visible || !flick) return
        const bottom = picker.mapToItem(column, 0, picker.height).y + column.y + 16
        const reach = Math.max(0, column.implicitHeight + column.y - flick.height)
        if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(bottom - flick.height, reach)
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        contentHeight: column.y + column.implicitHeight
        ScrollBar.vertical.policy: ScrollBar.AlwaysOff
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        Column {
            id: column
            x: 32
            y: 28
            width: scroll.availableWidth - 64
            spacing: 16
            bottomPadding: 28

            Column {
                width: parent.width
                spacing: 6
                StyledText {
                    textStyle: "textLargeTitle"
                    color: Theme.colors.labelToken
                    text: screen.texts.title
                }
                StyledText {
                    width: parent.width
                    textStyle: "textBodyLarge"
                    color: Theme.colors.secondaryLabelToken
                    wrapMode: Text.WordWrap
                    text: screen.texts.lead
                }
            }

            // Look beside the preview when both fit, else the look above the preview.
            Item {
                id: lookRow
                objectName: "brandLookRow"
                readonly property bool side: width >= 420 + 16 + preview.width
                width: parent.width
                height: side ? Math.max(look.height, preview.height) : look.height + 16 + preview.height
                BrandLook {
                    id: look
                    width: lookRow.side ? lookRow.width - 16 - preview.width : lookRow.width
                    kit: screen.kit
                }
                BrandPreview {
                    id: preview
                    x: lookRow.side ? look.width + 16 : 0
                    y: lookRow.side ? 0 : look.height + 16
                    kit: screen.kit
                }
            }

            // Music beside names when both fit, else music above names.
            Item {
                id: musicRow
                objectName: "brandMusicRow"
                readonly property bool side: width >= 340 + 16 + 380
                readonly property real musicWidth: side ? Math.max(340, (width - 16) * 0.45) : width
                width: parent.width
                height: side ? Math.max(music.height, names.height) : music.height + 16 + names.height
                BrandMusic {
                    id: music
                    width: musicRow.musicWidth
                    kit: screen.kit
                }
                BrandNames {
                    id: names
                    x: musicRow.side ? music.width + 16 : 0
                    y: musicRow.side ? 0 : music.height + 16
                    width: musicRow.side ? musicRow.width - 16 - music.width : musicRow.width
                    kit: screen.kit
                }
            }
        }
    }
}
