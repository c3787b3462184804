import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Shows

// One of the latest episodes on the home screen: its cover, its title, the stage it has reached
// with its time line, and a bar through the stages. A click anywhere opens it.
Rectangle {
    id: card
    objectName: "episodeCard"
    // What EpisodeRowText::card says: title, show, number, palette, font, stage, when, progress, bars.
    property var row: ({})
    signal open()

    implicitWidth: 360
    implicitHeight: content.implicitHeight + 28
    radius: 20
    color: Theme.colors.surfaceRaised
    antialiasing: true
    Accessible.role: Accessible.Button
    Accessible.name: [row.title, row.stage, row.when].filter(t => t).join(", ")
    Accessible.onPressAction: card.open()

    RowLayout {
        id: content
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 14 }
        spacing: 14
        ShowCover {
            objectName: "cardCover"
            Layout.alignment: Qt.AlignVCenter
            size: 84
            title: card.row.title || ""
            show: card.row.show || ""
            number: card.row.number || ""
            palette: card.row.palette || "midnight"
            font: card.row.font || 0
            rounded: true
            bars: card.row.bars || []
            Accessible.ignored: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 8
            StyledText {
                objectName: "cardTitle"
                Layout.fillWidth: true
                textStyle: "textHeadline"
                color: Theme.colors.labelToken
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: card.row.title || ""
                Accessible.ignored: true
            }
            // The time line beside the stage's chip where the card's width holds both, else under
            // it: at the narrow size the fonts of some systems leave the date no room beside it.
            GridLayout {
                Layout.fillWidth: true
                columns: Math.ceil(stageChip.implicitWidth) + columnSpacing + Math.ceil(whenLine.implicitWidth) <= width ? 2 : 1
                columnSpacing: 6
                rowSpacing: 4
                Tag {
                    id: stageChip
                    objectName: "cardStage"
                    Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
                    label: card.row.stage || ""
                    tone: "accent"
                    Accessible.ignored: true
                }
                StyledText {
                    id: whenLine
                    objectName: "cardWhen"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
                    textStyle: "textCaption"
                    color: Theme.colors.tertiaryLabelToken
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    text: card.row.when || ""
                    Accessible.ignored: true
                }
            }
            TrackedProgressBar {
                objectName: "cardProgress"
                Layout.fillWidth: true
                value: card.row.progress || 0
                tint: Theme.colors.accentToken
                Accessible.ignored: true
            }
        }
    }
    TapHandler { onTapped: card.open() }
}
