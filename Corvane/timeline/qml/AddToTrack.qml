import QtQuick
import Corvane.Design

// "Add music" on a music lane, "Add a sound" on a sound lane: a small capsule button.
Item {
    id: button
    objectName: kind === "music" ? "addMusic" : "addSound"
    property string kind
    signal activated()
    readonly property string title: kind === "music" ? qsTr("Add music") : qsTr("Add a sound")

    implicitWidth: row.implicitWidth + 12
    implicitHeight: row.implicitHeight + 6
    width: implicitWidth
    height: implicitHeight

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: button.activated()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.colors.surface
    }
    Row {
        id: row
        x: 6
        y: 3
        spacing: 4
        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: "sf:plus"
            size: 9
            color: Theme.colors.secondaryLabelToken
            Accessible.ignored: true
        }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textCaption"
            color: Theme.colors.secondaryLabelToken
            text: button.title
            Accessible.ignored: true
        }
    }
    TapHandler {
        onTapped: button.activated()
    }
}
