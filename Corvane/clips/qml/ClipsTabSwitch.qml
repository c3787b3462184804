import QtQuick
import Corvane.Design
import Corvane.Clips

// The two-segment switch between the best moments and the scene video, bound to the model's tab.
Rectangle {
    id: tabs
    property ClipsData clips
    readonly property var items: clips ? clips.tabs.items : []
    implicitWidth: row.implicitWidth + 6
    implicitHeight: row.implicitHeight + 6
    radius: height / 2
    color: Theme.colors.fillSubtle
    antialiasing: true

    Row {
        id: row
        x: 3
        y: 3
        spacing: 2
        Repeater {
            model: tabs.items
            delegate: Rectangle {
                id: segment
                required property var modelData
                objectName: "clipsTab" + modelData.tab
                width: label.implicitWidth + 24
                height: label.implicitHeight + 8
                radius: height / 2
                antialiasing: true
                color: Theme.colors[modelData.selected ? "fillSelected" : "clearToken"]
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title
                Accessible.selected: modelData.selected
                Accessible.onPressAction: tabs.clips.tab = segment.modelData.tab
                StyledText {
                    id: label
                    anchors.centerIn: parent
                    textStyle: "textHeadline"
                    textFormat: Text.PlainText
                    text: segment.modelData.title
                    color: Theme.colors[segment.modelData.selected ? "labelToken" : "secondaryLabelToken"]
                }
                TapHandler { onTapped: tabs.clips.tab = segment.modelData.tab }
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 0.5
        border.color: Theme.colors.glassStroke
        antialiasing: true
    }
}
