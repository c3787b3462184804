import QtQuick
import Corvane.Design

// The release time capsule of the head: when the episode goes out ("Now", "Today · 6:00 PM"...);
// a click opens or closes the release choices under it.
Rectangle {
    id: capsule
    objectName: "releaseTime"
    required property QtObject publish
    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 16
    radius: height / 2
    color: Theme.colors.fillSubtle
    border.width: 0.5
    border.color: Theme.colors.glassStroke
    antialiasing: true

    Accessible.role: Accessible.Button
    Accessible.name: label.text
    Accessible.description: capsule.publish.texts.changeReleaseTime
    Accessible.onPressAction: capsule.publish.togglePicking()

    Row {
        id: row
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        IconView {
            anchors.verticalCenter: parent.verticalCenter
            width: 12; height: 12
            icon: "sf:calendar"
            size: 12
            color: Theme.colors.secondaryLabelToken
            Accessible.ignored: true
        }
        StyledText {
            id: label
            objectName: "releaseLabel"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textHeadline"
            color: Theme.colors.labelToken
            text: capsule.publish.head.release
            Accessible.ignored: true
        }
        IconView {
            anchors.verticalCenter: parent.verticalCenter
            width: 9; height: 9
            icon: "sf:chevron.down"
            size: 9
            weight: Font.DemiBold
            color: Theme.colors.tertiaryLabelToken
            Accessible.ignored: true
        }
    }
    TapHandler { onTapped: capsule.publish.togglePicking() }
}
