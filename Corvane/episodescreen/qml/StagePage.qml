import QtQuick
import Corvane.Design

// A stage's page until the stage's own screen exists: its name in the middle of the content.
Item {
    id: stagePage
    objectName: "stagePage"
    property QtObject model
    property string title

    StyledText {
        objectName: "stagePageTitle"
        anchors.centerIn: parent
        textStyle: "textTitle2"
        color: Theme.colors.tertiaryLabelToken
        text: stagePage.title
    }
}
