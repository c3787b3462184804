import QtQuick
import Corvane.Design
import Corvane.Package

// The title ideas; the one clicked becomes the episode's title in one step.
Column {
    id: list
    property PackageData stage
    readonly property var texts: stage ? stage.texts : ({})
    spacing: 2

    StyledText {
        visible: list.stage ? list.stage.titles.length === 0 : true
        leftPadding: 12; topPadding: 10; bottomPadding: 10
        textStyle: "textTitle2"
        color: Theme.colors.tertiaryLabelToken
        text: list.texts.untitled || ""
    }
    Repeater {
        model: list.stage ? list.stage.titles : []
        delegate: Rectangle {
            id: row
            required property string modelData
            required property int index
            readonly property bool chosen: list.stage && modelData === list.stage.title
            objectName: "titleRow" + index
            width: list.width
            height: words.implicitHeight + 20
            radius: 14
            color: chosen ? Theme.colors.fillSelected : Theme.colors.clearToken
            antialiasing: true
            Accessible.role: Accessible.Button
            Accessible.name: modelData
            Accessible.selected: chosen
            Accessible.onPressAction: list.stage.chooseTitle(modelData)
            IconView {
                id: mark
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                icon: row.chosen ? "sf:largecircle.fill.circle" : "sf:circle"
                size: 13
                color: row.chosen ? Theme.colors.accentToken : Theme.colors.tertiaryLabelToken
                Accessible.ignored: true
            }
            StyledText {
                id: words
                anchors { left: mark.right; leftMargin: 10; right: parent.right; rightMargin: 12
                          verticalCenter: parent.verticalCenter }
                textStyle: "textTitle2"
                color: Theme.colors.labelToken
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: row.modelData
            }
            MouseArea { anchors.fill: parent; onClicked: list.stage.chooseTitle(row.modelData) }
        }
    }
}
