import QtQuick
import Corvane.Design

// A banner across the top of the publish page: an icon, a sentence as it is and one button, on
// the tone's soft ground.
Rectangle {
    id: banner
    property string icon
    property real iconSize: 13
    property string tone: "success"
    property string text
    property string action
    property string actionIcon
    property string actionStyle: "secondary"
    signal act()

    implicitHeight: Math.max(words.implicitHeight, button.implicitHeight) + 20
    color: tone === "success" ? Theme.colors.successSoft : Theme.colors.warningSoft

    IconView {
        id: mark
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        width: banner.iconSize; height: banner.iconSize
        icon: banner.icon
        size: banner.iconSize
        color: banner.tone === "success" ? Theme.colors.success : Theme.colors.warning
        Accessible.ignored: true
    }
    StyledText {
        id: words
        objectName: "bannerText"
        x: mark.x + mark.width + 10
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, button.x - 10 - x)
        textStyle: "textBody"
        color: Theme.colors.labelToken
        wrapMode: Text.Wrap
        text: banner.text
    }
    ButtonView {
        id: button
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        title: banner.action
        icon: banner.actionIcon
        style: banner.actionStyle
        size: "small"
        onClicked: banner.act()
    }
}
