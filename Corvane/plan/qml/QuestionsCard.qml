import QtQuick
import QtQuick.Layouts
import Corvane.Design

// The questions the research left, each answered or still open.
Rectangle {
    id: card
    objectName: "questionsCard"
    property string heading
    property string answeredLabel
    property string openLabel
    property var questions: []
    implicitHeight: rows.implicitHeight + 32
    radius: 20
    color: Theme.colors.surface
    border.width: 0.5
    border.color: Theme.colors.glassStroke

    Column {
        id: rows
        x: 16
        y: 16
        width: card.width - 32
        spacing: 10
        StyledText {
            textStyle: "textTitle2"
            color: Theme.colors.labelToken
            text: card.heading
        }
        Repeater {
            model: card.questions
            delegate: RowLayout {
                required property var modelData
                width: rows.width
                spacing: 8
                Accessible.role: Accessible.StaticText
                Accessible.name: (modelData.answered ? card.answeredLabel : card.openLabel) + ", " + modelData.title +
                                 (modelData.detail !== "" ? ", " + modelData.detail : "")
                IconView {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 3
                    icon: modelData.answered ? "sf:checkmark.circle.fill" : "sf:circle"
                    size: 12
                    color: modelData.answered ? Theme.colors.success : Theme.colors.tertiaryLabelToken
                }
                Column {
                    Layout.fillWidth: true
                    spacing: 1
                    StyledText {
                        width: parent.width
                        textStyle: "textBody"
                        color: Theme.colors.labelToken
                        text: modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        Accessible.ignored: true
                    }
                    StyledText {
                        width: parent.width
                        visible: modelData.detail !== ""
                        textStyle: "textCaption"
                        color: Theme.colors.tertiaryLabelToken
                        text: modelData.detail
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
