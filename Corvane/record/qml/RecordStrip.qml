import QtQuick
import QtQuick.Layouts
import Corvane.Design

// A one-line banner while something records ("Done" ends it) or while it is heard back; both
// texts come from the caller.
Rectangle {
    id: strip
    objectName: "recordStrip"
    property string text
    property string hearingText
    property bool hearing: false
    signal done()

    implicitHeight: row.implicitHeight + 20
    color: Theme.colors.recordSoft

    RowLayout {
        id: row
        x: 20
        y: 10
        width: strip.width - 40
        spacing: 10
        Loop {
            visible: !strip.hearing
            preset: "pulse"
            width: 8
            height: 8
            Accessible.ignored: true
            Rectangle { width: 8; height: 8; radius: 4; color: Theme.colors.record }
        }
        Spinner {
            visible: strip.hearing
        }
        StyledText {
            Layout.fillWidth: true
            textStyle: "textBody"
            color: Theme.colors.labelToken
            text: strip.hearing ? strip.hearingText : strip.text
        }
        ButtonView {
            visible: !strip.hearing
            title: "Done"
            style: "secondary"
            size: "small"
            onClicked: strip.done()
        }
    }
}
