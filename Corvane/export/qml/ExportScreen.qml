import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Export

// The export sheet: what will be written, the loudness the files are finished to, one row per
// format, and the run from start to the files shown in the file manager.
Rectangle {
    id: sheet
    objectName: "exportScreen"
    property ExportData exportData
    signal dismiss()
    readonly property int kind: exportData ? exportData.stateKind : 3  // exporting, done, failed, ready
    readonly property var texts: exportData ? exportData.texts : ({})

    width: 480
    implicitHeight: Math.max(452, column.implicitHeight) + 48
    color: Theme.colors.surface
    radius: 14

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
        spacing: 18

        Column {
            width: parent.width
            spacing: 6
            StyledText { objectName: "exportTitle"; textStyle: "textTitle2"; text: sheet.texts.title }
            StyledText {
                width: parent.width
                textStyle: "textBody"
                color: Theme.colors.secondaryLabelToken
                wrapMode: Text.WordWrap
                text: sheet.texts.lead
            }
        }

        Rectangle {
            width: parent.width
            height: loudnessRow.implicitHeight + 20
            radius: 14
            color: Theme.colors.fillSubtle
            Accessible.role: Accessible.StaticText
            Accessible.name: sheet.texts.loudness + ", " + (sheet.exportData ? sheet.exportData.targetName : "")
            Row {
                id: loudnessRow
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                spacing: 8
                IconView { anchors.verticalCenter: parent.verticalCenter; icon: "sf:speaker.wave.2"; size: 12; color: Theme.colors.secondaryLabelToken }
                StyledText { anchors.verticalCenter: parent.verticalCenter; textStyle: "textBody"; color: Theme.colors.secondaryLabelToken; text: sheet.texts.loudness }
            }
            StyledText {
                objectName: "exportTarget"
                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                textStyle: "textHeadline"
                text: sheet.exportData ? sheet.exportData.targetName : ""
            }
        }

        Column {
            width: parent.width
            spacing: 8
            Repeater {
                model: sheet.exportData ? sheet.exportData.rows : []
                delegate: FileRow {
                    required property var modelData
                    objectName: "fileRow"
                    width: parent.width
                    name: modelData.name
                    detail: modelData.detail
                    measured: modelData.measured
                }
            }
        }

        // The status line of the state.
        Item {
            width: parent.width
            height: status.height
            Column {
                id: status
                width: parent.width
                spacing: 6
                StyledText {
                    objectName: "exportWhere"
                    visible: sheet.kind === 3
                    width: parent.width
                    textStyle: "textCaption"
                    color: Theme.colors.tertiaryLabelToken
                    wrapMode: Text.WordWrap
                    text: sheet.texts.whereSaved
                }
                StyledText {
                    visible: sheet.kind === 0
                    textStyle: "textCaption"
                    color: Theme.colors.secondaryLabelToken
                    text: sheet.exportData && sheet.exportData.makingSound ? sheet.texts.makingSound : sheet.texts.mixing
                }
                TrackedProgressBar {
                    objectName: "exportProgress"
                    visible: sheet.kind === 0
                    width: parent.width
                    value: sheet.exportData ? sheet.exportData.done : 0
                    Accessible.name: sheet.texts.exporting
                }
                Row {
                    visible: sheet.kind === 1
                    width: parent.width
                    spacing: 8
                    IconView { anchors.verticalCenter: parent.verticalCenter; icon: "sf:folder"; size: 12; color: Theme.colors.secondaryLabelToken }
                    StyledText {
                        objectName: "exportSaved"
                        width: parent.width - 20
                        textStyle: "textBody"
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        text: sheet.exportData ? sheet.exportData.savedName : ""
                    }
                }
                Rectangle {
                    visible: sheet.kind === 2
                    width: parent.width
                    height: banner.implicitHeight + 20
                    radius: 14
                    color: Theme.colors.warningSoft
                    Row {
                        id: banner
                        anchors { left: parent.left; leftMargin: 12; right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                        spacing: 8
                        IconView { icon: "sf:exclamationmark.triangle.fill"; size: 12; color: Theme.colors.warning }
                        StyledText {
                            objectName: "exportFailure"
                            width: parent.width - 20
                            textStyle: "textBody"
                            wrapMode: Text.WordWrap
                            text: sheet.exportData ? sheet.exportData.failure : ""
                        }
                    }
                }
            }
        }
    }

    Row {
        anchors { right: parent.right; bottom: parent.bottom; margins: 24 }
        spacing: 8
        ButtonView {
            objectName: "exportCancel"
            title: sheet.texts.cancel
            style: "ghost"
            visible: sheet.kind !== 1
            onClicked: sheet.kind === 0 ? sheet.exportData.cancel() : sheet.dismiss()
        }
        ButtonView {
            objectName: "exportShow"
            visible: sheet.kind === 1
            title: sheet.texts.showInFiles
            icon: "sf:folder"
            style: "secondary"
            onClicked: sheet.exportData.showInFiles()
        }
        ButtonView {
            objectName: "exportDone"
            visible: sheet.kind === 1
            title: sheet.texts.done
            style: "primary"
            onClicked: sheet.dismiss()
        }
        ButtonView {
            objectName: "exportStart"
            visible: sheet.kind === 2 || sheet.kind === 3
            title: sheet.texts["export"]
            icon: "sf:square.and.arrow.down"
            style: "primary"
            onClicked: sheet.exportData.exportFiles()
        }
    }
}
