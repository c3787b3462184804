import QtQuick
import Corvane.Design
import Corvane.Package

// The episode's chapters with their start times; a blank title reads "Part n".
Column {
    id: list
    property PackageData stage
    readonly property var texts: stage ? stage.texts : ({})
    spacing: 8

    StyledText { textStyle: "textMicro"; color: Theme.colors.tertiaryLabelToken; text: list.texts.chapters || "" }
    StyledText {
        width: list.width
        visible: list.stage ? list.stage.chapters.length === 0 : true
        textStyle: "textCaption"
        color: Theme.colors.tertiaryLabelToken
        wrapMode: Text.WordWrap
        text: list.texts.noChapters || ""
    }
    Repeater {
        model: list.stage ? list.stage.chapters : []
        delegate: Row {
            required property var modelData
            required property int index
            objectName: "chapterRow" + index
            spacing: 10
            width: list.width
            Accessible.role: Accessible.StaticText
            Accessible.name: modelData.at + " " + modelData.title
            StyledText { width: 42; textStyle: "textMono"; color: Theme.colors.accentToken; text: modelData.at }
            StyledText {
                width: parent.width - 52
                textStyle: "textBody"
                color: Theme.colors.labelToken
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                text: modelData.title
            }
        }
    }
}
