import QtQuick
import Corvane.Design

// What the prompter shows when the part has nothing to read in the chosen way; `write` leads to
// where it can be written.
Item {
    id: note
    objectName: "noPlanNote"
    signal write()

    Column {
        anchors.centerIn: parent
        width: Math.max(0, note.width - 240)
        spacing: 10
        StyledText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textStyle: "textTitle"
            color: Theme.colors.labelToken
            text: qsTranslate("Corvane", "Nothing to read for this part yet")
        }
        StyledText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textStyle: "textBody"
            color: Theme.colors.secondaryLabelToken
            text: qsTranslate("Corvane", "Write talking points or a script in Plan, or just talk. The edit takes it from there.")
        }
        ButtonView {
            anchors.horizontalCenter: parent.horizontalCenter
            title: "Write talking points"
            icon: "sf:text.badge.plus"
            style: "secondary"
            size: "small"
            onClicked: note.write()
        }
    }
}
