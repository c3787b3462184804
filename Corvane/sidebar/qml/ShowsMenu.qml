import QtQuick
import Corvane.Design

// Every show of the store, the current one ticked and the others with their episode counts,
// then "New show…".
Rectangle {
    id: menu
    objectName: "showsMenu"
    property QtObject model

    height: column.height + 12
    radius: 14
    color: Theme.colors.surfaceRaised
    border.width: 0.5
    border.color: Theme.colors.glassStroke

    Column {
        id: column
        x: 6
        y: 6
        width: parent.width - 12
        spacing: 2

        Repeater {
            model: menu.model ? menu.model.rows : []
            delegate: Item {
                required property var modelData
                objectName: "showMenuRow"
                width: column.width
                height: 24 + 12
                Accessible.role: Accessible.Button
                Accessible.name: modelData.name
                Accessible.checkable: true
                Accessible.checked: modelData.current
                Accessible.onPressAction: menu.model.choose(modelData.id)
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: hover.hovered ? Theme.colors.fillSubtle : "transparent"
                }
                StyledText {
                    objectName: "showMenuName"
                    anchors { left: parent.left; leftMargin: 8; right: tail.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    textStyle: "textCallout"
                    text: modelData.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Item {
                    id: tail
                    anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    width: modelData.current ? 10 : count.implicitWidth
                    height: 14
                    IconView {
                        objectName: "showMenuTick"
                        visible: modelData.current
                        anchors.centerIn: parent
                        icon: "sf:checkmark"
                        size: 10
                        weight: Font.DemiBold
                        color: Theme.colors.accentToken
                    }
                    StyledText {
                        id: count
                        visible: !modelData.current
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: "textCaption"
                        color: Theme.colors.tertiaryLabelToken
                        text: modelData.count
                    }
                }
                HoverHandler { id: hover }
                TapHandler { onTapped: menu.model.choose(modelData.id) }
            }
        }

        Rectangle { width: column.width; height: 1; color: Theme.colors.separatorToken }

        Item {
            objectName: "newShowRow"
            width: column.width
            height: 24 + 12
            Accessible.role: Accessible.Button
            Accessible.name: menu.model ? menu.model.newShow : ""
            Accessible.onPressAction: menu.model.add()
            Row {
                anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                spacing: 8
                IconView {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "sf:plus"
                    size: 10
                    weight: Font.DemiBold
                    color: Theme.colors.secondaryLabelToken
                }
                StyledText { textStyle: "textCallout"; text: menu.model ? menu.model.newShow : "" }
            }
            TapHandler { onTapped: menu.model.add() }
        }
    }
}
