import QtQuick
import Corvane.Design

// The account card's footer on the settings page: the signed-in address and "Sign out".
Item {
    id: row
    objectName: "signedInRow"
    property string email
    property bool signingOut: false
    property var texts
    signal signOut()

    implicitHeight: Math.max(button.implicitHeight, who.implicitHeight) + 4
    implicitWidth: who.implicitWidth + 6 + button.implicitWidth

    Row {
        id: who
        objectName: "signedInAs"
        visible: row.email !== ""
        y: 4 + (parent.height - 4 - height) / 2
        width: Math.max(0, button.x - 6)
        spacing: 6
        Accessible.role: Accessible.StaticText
        Accessible.name: row.texts.signedInAs + row.email
        IconView {
            anchors.verticalCenter: parent.verticalCenter
            width: 14; height: 14
            icon: "sf:person.crop.circle"
            size: 14
            color: Theme.colors.tertiaryLabelToken
            Accessible.ignored: true
        }
        StyledText {
            objectName: "address"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width - 20)
            maximumLineCount: 1
            elide: Text.ElideMiddle
            textStyle: "textCallout"
            color: Theme.colors.secondaryLabelToken
            text: row.email
            Accessible.ignored: true
        }
    }
    ButtonView {
        id: button
        objectName: "signOutButton"
        anchors.right: parent.right
        y: 4 + (parent.height - 4 - height) / 2
        title: row.texts.signOut
        style: "ghost"
        size: "small"
        enabled: !row.signingOut
        opacity: enabled ? 1 : 0.5
        onClicked: if (enabled) row.signOut()
    }
}
