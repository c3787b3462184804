import QtQuick
import Corvane.Design

// The warning line of the edit stage: one message on the warning colour with a dismiss button.
Rectangle {
    id: line
    objectName: "editWarning"
    property string message
    property string dismissText
    signal dismiss()
    implicitHeight: Math.max(words.implicitHeight, 20) + 16
    color: Theme.colors.warningSoft

    IconView {
        id: mark
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        width: 12; height: 12
        icon: "sf:exclamationmark.triangle.fill"
        size: 12
        color: Theme.colors.warning
        Accessible.ignored: true
    }
    StyledText {
        id: words
        objectName: "editWarningText"
        anchors { left: mark.right; leftMargin: 8; right: close.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        textStyle: "textCallout"
        color: Theme.colors.labelToken
        wrapMode: Text.WordWrap
        text: line.message
    }
    ButtonView {
        id: close
        objectName: "dismissWarning"
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        title: line.dismissText
        style: "ghost"
        size: "small"
        onClicked: line.dismiss()
    }
}
