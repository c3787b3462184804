import QtQuick
import Corvane.Design

// One name respelling of the brand kit's list: how the transcription hears the name (at most 120
// wide), how it is written, and the control that removes it. Both texts are shown as typed.
Item {
    id: row
    objectName: "nameRow"
    property string heard
    property string written
    signal remove()

    implicitWidth: 400
    implicitHeight: Math.max(heardText.implicitHeight, writtenText.implicitHeight, removeButton.height)

    StyledText {
        id: heardText
        objectName: "nameHeard"
        width: 120
        anchors.verticalCenter: parent.verticalCenter
        textStyle: "textMono"
        color: Theme.colors.secondaryLabelToken
        text: row.heard
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
    }
    IconView {
        id: arrow
        x: heardText.width + 10
        anchors.verticalCenter: parent.verticalCenter
        icon: "sf:arrow.right"
        size: 10
        color: Theme.colors.quaternaryLabelToken
        Accessible.ignored: true
    }
    StyledText {
        id: writtenText
        objectName: "nameWritten"
        x: arrow.x + arrow.width + 10
        width: Math.max(0, Math.min(implicitWidth, removeButton.x - 10 - x))
        anchors.verticalCenter: parent.verticalCenter
        textStyle: "textHeadline"
        color: Theme.colors.labelToken
        text: row.written
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
    }
    Item {
        id: removeButton
        objectName: "nameRemove"
        x: row.width - width
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12
        Accessible.role: Accessible.Button
        Accessible.name: qsTranslate("Corvane", "Remove this name")
        Accessible.onPressAction: row.remove()
        IconView {
            anchors.fill: parent
            icon: "sf:minus.circle"
            size: 12
            color: Theme.colors.tertiaryLabelToken
            Accessible.ignored: true
        }
        MouseArea {
            anchors.fill: parent
            onClicked: row.remove()
        }
    }
}
