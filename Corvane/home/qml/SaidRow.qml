import QtQuick
import QtQuick.Layouts
import Corvane.Design

// One hit in what was said: the quote on one line, and the episode with the time of the hit.
// A tap opens the episode there.
Rectangle {
    id: said
    objectName: "saidRow"
    property string quote
    property string detail
    signal open()

    implicitHeight: line.implicitHeight + 18
    radius: 10
    antialiasing: true
    color: Theme.colors.surfaceRaised
    Accessible.role: Accessible.Button
    Accessible.name: quote + ", " + detail
    Accessible.onPressAction: said.open()

    RowLayout {
        id: line
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 12; rightMargin: 12 }
        spacing: 10
        IconView {
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
            icon: "sf:text.quote"
            size: 12
            color: Theme.colors.accentToken
            Accessible.ignored: true
        }
        StyledText {
            objectName: "saidQuote"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            textStyle: "textBody"
            color: Theme.colors.labelToken
            // The quote on the lines it needs where the row is narrow, never cut mid-word.
            wrapMode: Text.WordWrap
            text: said.quote
            Accessible.ignored: true
        }
        StyledText {
            objectName: "saidDetail"
            Layout.preferredWidth: implicitWidth
            textStyle: "textCaption"
            color: Theme.colors.secondaryLabelToken
            maximumLineCount: 1
            text: said.detail
            Accessible.ignored: true
        }
    }
    TapHandler { onTapped: said.open() }
}
