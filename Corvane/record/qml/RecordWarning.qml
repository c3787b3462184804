import QtQuick
import QtQuick.Layouts
import Corvane.Design

// A one-line warning with "Got it"; the text comes from the caller and wraps as it needs.
Rectangle {
    id: warning
    objectName: "recordWarning"
    property string message
    signal dismiss()

    implicitHeight: row.implicitHeight + 20
    color: Theme.colors.warningSoft

    RowLayout {
        id: row
        x: 20
        y: 10
        width: warning.width - 40
        spacing: 10
        IconView {
            icon: "sf:exclamationmark.triangle.fill"
            size: 12
            color: Theme.colors.warning
            Accessible.ignored: true
        }
        StyledText {
            Layout.fillWidth: true
            textStyle: "textBody"
            color: Theme.colors.labelToken
            wrapMode: Text.Wrap
            text: warning.message
        }
        ButtonView {
            title: "Got it"
            style: "ghost"
            size: "small"
            onClicked: warning.dismiss()
        }
    }
}
