import QtQuick
import Corvane.Design

// One step of an import: its state mark (waiting, working, done, warning) and its label.
Row {
    id: row
    property int mark  // 0 waiting, 1 working, 2 done, 3 warning
    property string label
    property string doneText: "Done"
    spacing: 8

    Item {
        width: 20
        height: 20
        anchors.verticalCenter: parent.verticalCenter
        IconView {
            anchors.centerIn: parent
            visible: row.mark !== 1
            icon: row.mark === 0 ? "sf:circle" : row.mark === 2 ? "sf:checkmark.circle.fill" : "sf:exclamationmark.triangle.fill"
            size: 13
            color: row.mark === 0 ? Theme.colors.quaternaryLabelToken : row.mark === 2 ? Theme.colors.success : Theme.colors.warning
            Accessible.role: Accessible.StaticText
            Accessible.name: row.mark === 2 ? row.doneText : ""
            Accessible.ignored: row.mark !== 2
        }
        Spinner {
            objectName: "stepSpinner"
            anchors.centerIn: parent
            visible: row.mark === 1
        }
    }
    StyledText {
        objectName: "stepLabel"
        anchors.verticalCenter: parent.verticalCenter
        width: row.width > 0 ? row.width - 28 : implicitWidth
        textStyle: "textBody"
        color: row.mark === 0 ? Theme.colors.tertiaryLabelToken : Theme.colors.labelToken
        wrapMode: Text.WordWrap
        text: row.label
    }
}
