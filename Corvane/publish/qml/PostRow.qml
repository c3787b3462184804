import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Shows

// One post of the plan: its day and date, a cover thumbnail in its palette, its title on one
// line with the platform below, and its status tag.
Item {
    id: row
    // {id, dayLabel, dateLabel, title, platformIcon, platformLabel, palette, tag, tagIcon, tagTone}
    required property var post
    objectName: "postRow " + post.dayLabel
    implicitHeight: line.implicitHeight + 24

    RowLayout {
        id: line
        anchors { left: parent.left; right: parent.right; leftMargin: 16; rightMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 14
        Column {
            Layout.preferredWidth: 86
            Layout.minimumWidth: 86
            Layout.maximumWidth: 86
            spacing: 1
            StyledText {
                width: 86
                textStyle: "textHeadline"
                color: Theme.colors.labelToken
                elide: Text.ElideRight
                text: row.post.dayLabel
            }
            StyledText {
                width: 86
                textStyle: "textCaption"
                color: Theme.colors.tertiaryLabelToken
                elide: Text.ElideRight
                text: row.post.dateLabel
            }
        }
        ShowCover {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            size: 40
            title: ""
            show: ""
            number: ""
            palette: row.post.palette
            font: 0
            rounded: true
            bars: [0.3, 0.6, 1.0, 0.5, 0.8, 0.35, 0.7, 0.45, 0.9, 0.4, 0.6, 0.25]
            Accessible.ignored: true
        }
        Column {
            Layout.fillWidth: true
            spacing: 2
            StyledText {
                objectName: "postTitle"
                width: parent.width
                textStyle: "textBody"
                color: Theme.colors.labelToken
                maximumLineCount: 1
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                text: row.post.title
            }
            Row {
                spacing: 5
                IconView {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 11; height: 11
                    icon: row.post.platformIcon
                    size: 11
                    color: Theme.colors.tertiaryLabelToken
                    Accessible.ignored: true
                }
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: "textCaption"
                    color: Theme.colors.tertiaryLabelToken
                    text: row.post.platformLabel
                }
            }
        }
        Tag {
            objectName: "postTag " + row.post.dayLabel
            label: row.post.tag
            icon: row.post.tagIcon
            tone: row.post.tagTone
            Accessible.name: row.post.tag
        }
    }
}
