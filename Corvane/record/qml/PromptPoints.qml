import QtQuick
import QtQuick.Controls
import Corvane.Design

// The talking points in large lines: covered ones ticked, the next one marked with a glowing,
// pulsing dot and its detail, and scrolled to the middle when it changes (not when first shown).
Flickable {
    id: prompt
    objectName: "promptPoints"
    property string title
    property var points: []
    property int current: 0

    contentWidth: width
    contentHeight: Math.max(column.implicitHeight + 80, height)
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    // Where the lines run on past the window a scroll bar says so.
    ScrollBar.vertical: ScrollBar { policy: prompt.contentHeight > prompt.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

    property bool shown: false
    Component.onCompleted: shown = true
    onCurrentChanged: if (shown && current < points.length) Qt.callLater(centre)
    function centre() {
        const row = rows.itemAt(current)
        if (!row) return
        const middle = column.y + row.y + row.height / 2
        scroll.to = Math.max(0, Math.min(contentHeight - height, middle - height / 2))
        scroll.restart()
    }
    SpringMotion { id: scroll; target: prompt; property: "contentY"; response: 0.5; dampingFraction: 1.0 }

    Column {
        id: column
        x: 120
        width: prompt.width - 240
        y: Math.max(40, (prompt.height - implicitHeight) / 2)
        spacing: 20
        StyledText {
            objectName: "promptHeading"
            textStyle: "textMicro"
            color: Theme.colors.record
            text: prompt.title
        }
        Repeater {
            id: rows
            model: prompt.points
            delegate: Enter {
                id: line
                required property var modelData
                required property int index
                readonly property bool covered: modelData.said
                readonly property bool now: !covered && index === prompt.current
                preset: "fadeUp"
                delay: 0.06 * index
                width: column.width
                height: body.implicitHeight
                Accessible.role: Accessible.StaticText
                Accessible.name: line.now && modelData.detail !== "" ? modelData.text + ", " + modelData.detail : modelData.text
                Accessible.description: line.covered ? qsTranslate("Corvane", "Covered") : line.now ? qsTranslate("Corvane", "Now") : ""
                Row {
                    id: body
                    width: line.width
                    spacing: 16
                    Item {
                        width: 24
                        height: 34
                        Accessible.ignored: true
                        Loader {
                            anchors.centerIn: parent
                            sourceComponent: line.covered ? tick : line.now ? dot : open
                        }
                    }
                    Column {
                        width: body.width - 40
                        spacing: 6
                        StyledText {
                            width: parent.width
                            textStyle: "textLargeTitle"
                            wrapMode: Text.Wrap
                            color: line.covered ? Theme.colors.tertiaryLabelToken
                                 : line.now ? Theme.colors.labelToken : Theme.colors.secondaryLabelToken
                            text: line.modelData.text
                        }
                        StyledText {
                            width: parent.width
                            visible: line.now && line.modelData.detail !== ""
                            textStyle: "textBodyLarge"
                            wrapMode: Text.Wrap
                            color: Theme.colors.secondaryLabelToken
                            text: line.modelData.detail
                        }
                    }
                }
            }
        }
        StyledText {
            leftPadding: 40
            textStyle: "textCaption"
            color: Theme.colors.tertiaryLabelToken
            text: qsTranslate("Corvane", "Points tick off as you cover them. Say it your way.")
        }
    }

    Component {
        id: tick
        Enter {
            preset: "pop"
            width: 18
            height: 18
            IconView { icon: "sf:checkmark.circle.fill"; size: 18; color: Theme.colors.success }
        }
    }
    Component {
        id: dot
        Loop {
            preset: "pulse"
            width: 12
            height: 12
            Rectangle {
                width: 12
                height: 12
                radius: 6
                color: Theme.colors.accentToken
                ShadowGlow { corner: 6 }
            }
        }
    }
    Component {
        id: open
        IconView { icon: "sf:circle"; size: 14; color: Theme.colors.quaternaryLabelToken }
    }
}
