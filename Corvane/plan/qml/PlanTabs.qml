import QtQuick
import Corvane.Design

// The switch between the plan's two boards, "Research" and "Script". `tab` is the plan's board
// (0 research, 1 script); a tap asks for a board through `choose`.
Rectangle {
    id: tabs
    objectName: "planTabs"
    property int tab: 1
    property var texts: ({})
    signal choose(int tab)

    implicitWidth: segments.implicitWidth + 6
    implicitHeight: segments.implicitHeight + 6
    radius: height / 2
    color: Theme.colors.fillSubtle
    border.width: 0.5
    border.color: Theme.colors.glassStroke

    Row {
        id: segments
        x: 3
        y: 3
        spacing: 2
        Repeater {
            model: [{ tab: 0, label: tabs.texts.research }, { tab: 1, label: tabs.texts.script }]
            delegate: Rectangle {
                id: segment
                required property var modelData
                readonly property bool selected: tabs.tab === modelData.tab
                width: words.implicitWidth + 24
                height: words.implicitHeight + 8
                radius: height / 2
                color: selected ? Theme.colors.fillSelected : Theme.colors.clearToken
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.selectable: true
                Accessible.selected: selected
                Accessible.onPressAction: tabs.choose(modelData.tab)
                StyledText {
                    id: words
                    anchors.centerIn: parent
                    textStyle: "textHeadline"
                    color: segment.selected ? Theme.colors.labelToken : Theme.colors.secondaryLabelToken
                    text: segment.modelData.label
                    Accessible.ignored: true
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: tabs.choose(segment.modelData.tab)
                }
            }
        }
    }
}
