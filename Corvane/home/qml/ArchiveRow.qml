import QtQuick
import QtQuick.Layouts
import Corvane.Design

// One past episode in the home archive, on one line: whether it is out, its number and title,
// and its stage, length and release date. It lights up under the pointer; a click opens it.
Item {
    id: archiveRow
    objectName: "archiveRow"
    // What EpisodeRowText::archive says: out, titleLine, detail.
    property var row: ({})
    signal open()
    readonly property bool hovered: hover.hovered

    implicitWidth: 480
    implicitHeight: line.implicitHeight + 18
    Accessible.role: Accessible.Button
    Accessible.name: (row.titleLine || "") + ", " + (row.detail || "")
    Accessible.onPressAction: archiveRow.open()

    Rectangle {
        objectName: "archiveGround"
        anchors.fill: parent
        radius: 10
        antialiasing: true
        color: archiveRow.hovered ? Theme.colors.fillSubtle : Theme.colors.clearToken
    }
    RowLayout {
        id: line
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 12; rightMargin: 12 }
        spacing: 10
        IconView {
            objectName: "archiveMark"
            Layout.preferredWidth: 13
            Layout.preferredHeight: 13
            Layout.alignment: Qt.AlignVCenter
            icon: archiveRow.row.out ? "sf:checkmark.circle" : "sf:waveform"
            size: 13
            color: archiveRow.row.out ? Theme.colors.tertiaryLabelToken : Theme.colors.accentToken
            Accessible.ignored: true
        }
        StyledText {
            objectName: "archiveTitle"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.alignment: Qt.AlignVCenter
            textStyle: "textHeadline"
            color: Theme.colors.labelToken
            maximumLineCount: 1
            elide: Text.ElideRight
            text: archiveRow.row.titleLine || ""
            Accessible.ignored: true
        }
        // The caption keeps its room; the title is the one cut.
        StyledText {
            objectName: "archiveDetail"
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredWidth: implicitWidth
            textStyle: "textCaption"
            color: Theme.colors.secondaryLabelToken
            maximumLineCount: 1
            text: archiveRow.row.detail || ""
            Accessible.ignored: true
        }
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: archiveRow.open() }
}
