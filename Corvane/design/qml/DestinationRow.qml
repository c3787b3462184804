import QtQuick
import Corvane.Design

// One place an episode goes: its icon well, name, a detail line and a ready or not-ready tag.
// The whole row takes clicks; it takes all the width offered, and grows for a detail that wraps.
Item {
    id: row
    property string name
    property string icon
    property string detail
    property string status
    property bool ready: false
    signal open()

    implicitWidth: 14 + 34 + 12 + Math.max(nameText.implicitWidth, detailText.implicitWidth) + 12 + tag.implicitWidth + 14
    implicitHeight: Math.max(34, texts.implicitHeight, tag.implicitHeight) + 24

    Accessible.role: Accessible.Button
    Accessible.name: nameText.text
    Accessible.description: detailText.text + ", " + tag.label
    Accessible.onPressAction: if (enabled) row.open()

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: 14
        color: Theme.colors.surfaceRaised
        antialiasing: true
    }
    Rectangle {
        id: well
        objectName: "well"
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 34; height: 34
        radius: 10
        color: Theme.colors.surfaceHigh
        IconView {
            anchors.centerIn: parent
            icon: row.icon
            size: 15
            color: Theme.colors.labelToken
            Accessible.ignored: true
        }
    }
    Column {
        id: texts
        x: well.x + well.width + 12
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, tag.x - 12 - x)
        spacing: 2
        StyledText {
            id: nameText
            objectName: "name"
            width: parent.width
            textStyle: "textHeadline"
            text: qsTranslate("Corvane", row.name)
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
        StyledText {
            id: detailText
            objectName: "detail"
            width: parent.width
            textStyle: "textCallout"
            color: Theme.colors.tertiaryLabelToken
            text: qsTranslate("Corvane", row.detail)
            // Read whole: a long detail takes a second line rather than being cut off.
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
    }
    Tag {
        id: tag
        objectName: "status"
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        label: row.status
        icon: row.ready ? "sf:checkmark" : "sf:exclamationmark"
        tone: row.ready ? "success" : "warning"
        Accessible.ignored: true
    }
    TapHandler { onTapped: row.open() }
}
