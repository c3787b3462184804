import QtQuick
import Corvane.Design

// A failure in place of a page: a warning mark over the sentence, in the middle of the page.
Item {
    id: problem
    objectName: "homeProblem"
    property string message

    Column {
        anchors.centerIn: parent
        width: Math.min(420, problem.width - 48)
        spacing: 10
        IconView {
            anchors.horizontalCenter: parent.horizontalCenter
            icon: "sf:exclamationmark.triangle"
            size: 28
            weight: Font.Light
            color: Theme.colors.warning
            Accessible.ignored: true
        }
        StyledText {
            objectName: "homeProblemText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textStyle: "textBodyLarge"
            color: Theme.colors.secondaryLabelToken
            text: problem.message
        }
    }
}
