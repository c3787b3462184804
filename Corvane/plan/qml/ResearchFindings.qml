import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design

// The research once it holds something: the angle, the numbered findings in the order the agent
// set them, and beside them where sources disagree and the open questions (when there are any).
ScrollView {
    id: view
    objectName: "researchFindings"
    required property QtObject research
    readonly property var texts: research.texts
    readonly property bool side: research.conflicts.length > 0 || research.questions.length > 0
    contentWidth: availableWidth
    clip: true

    RowLayout {
        x: 28
        y: 24
        width: view.availableWidth - 56
        spacing: 18
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            Layout.bottomMargin: 24
            spacing: 12
            AngleCard {
                Layout.fillWidth: true
                label: view.texts.theAngle
                angle: view.research.angle
                why: view.research.why
            }
            StyledText {
                Layout.topMargin: 8
                textStyle: "textMicro"
                color: Theme.colors.tertiaryLabelToken
                text: view.texts.findings
            }
            Repeater {
                model: view.research.findings
                delegate: SourceCard {
                    required property var modelData
                    Layout.fillWidth: true
                    objectName: "sourceCard" + modelData.number
                    finding: modelData
                    onOpen: view.research.openFinding(modelData.number)
                }
            }
        }
        ColumnLayout {
            visible: view.side
            Layout.fillWidth: false
            Layout.preferredWidth: 280
            Layout.maximumWidth: 280
            Layout.alignment: Qt.AlignTop
            spacing: 12
            ConflictsCard {
                Layout.fillWidth: true
                visible: view.research.conflicts.length > 0
                heading: view.texts.disagree
                conflicts: view.research.conflicts
            }
            QuestionsCard {
                Layout.fillWidth: true
                visible: view.research.questions.length > 0
                heading: view.texts.openQuestions
                answeredLabel: view.texts.answered
                openLabel: view.texts.open
                questions: view.research.questions
            }
        }
    }
}
