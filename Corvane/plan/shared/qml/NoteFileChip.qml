import QtQuick
import Corvane.Design

// One notes file attached to the research request: its name and a mark that takes it off.
Item {
    id: chip
    objectName: "noteFileChip"
    property string name
    property string removeText: "Remove"
    signal remove()

    implicitWidth: row.implicitWidth + 18
    implicitHeight: row.implicitHeight + 10

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.colors.surfaceRaised
        border.width: 0.5
        border.color: Theme.colors.separatorToken
    }
    Row {
        id: row
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        IconView {
            anchors.verticalCenter: parent.verticalCenter
            width: 11; height: 11
            icon: "sf:doc.text"
            size: 11
            color: Theme.colors.tertiaryLabelToken
            Accessible.ignored: true
        }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textCaption"
            color: Theme.colors.labelToken
            maximumLineCount: 1
            text: chip.name
        }
        Item {
            objectName: "removeMark"
            anchors.verticalCenter: parent.verticalCenter
            width: 14; height: 14
            Accessible.role: Accessible.Button
            Accessible.name: chip.removeText
            Accessible.onPressAction: chip.remove()
            IconView {
                anchors.centerIn: parent
                width: 9; height: 9
                icon: "sf:xmark"
                size: 9
                color: Theme.colors.tertiaryLabelToken
                Accessible.ignored: true
            }
            TapHandler {
                onTapped: chip.remove()
            }
        }
    }
}
