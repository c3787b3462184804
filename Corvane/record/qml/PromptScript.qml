import QtQuick
import QtQuick.Controls
import Corvane.Design

// The script, one large centred text per line: the line being read strongest, lines read faded,
// the current one scrolled to the middle when it changes (not when first shown).
Flickable {
    id: prompt
    objectName: "promptScript"
    property var lines: []
    property int current: 0

    contentWidth: width
    contentHeight: Math.max(column.implicitHeight + 80, height)
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    // Where the lines run on past the window a scroll bar says so.
    ScrollBar.vertical: ScrollBar { policy: prompt.contentHeight > prompt.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

    property bool shown: false
    Component.onCompleted: shown = true
    onCurrentChanged: if (shown) Qt.callLater(centre)
    function centre() {
        const line = texts.itemAt(current)
        if (!line) return
        const middle = column.y + line.y + line.height / 2
        scroll.to = Math.max(0, Math.min(contentHeight - height, middle - height / 2))
        scroll.restart()
    }
    SpringMotion { id: scroll; target: prompt; property: "contentY"; response: 0.5; dampingFraction: 1.0 }

    Column {
        id: column
        x: 72
        width: prompt.width - 144
        y: Math.max(40, (prompt.height - implicitHeight) / 2)
        spacing: 22
        Repeater {
            id: texts
            model: prompt.lines
            delegate: StyledText {
                required property string modelData
                required property int index
                objectName: "scriptLine"
                width: column.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textStyle: "textLargeTitle"
                color: index === prompt.current ? Theme.colors.labelToken
                     : index < prompt.current ? Theme.colors.tertiaryLabelToken : Theme.colors.secondaryLabelToken
                text: modelData
            }
        }
        StyledText {
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            textStyle: "textCaption"
            color: Theme.colors.tertiaryLabelToken
            text: qsTranslate("Corvane", "The script scrolls as you speak.")
        }
    }
}
