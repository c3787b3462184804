import QtQuick
import QtQuick.Shapes
import Corvane.Design
import Corvane.Navigation
import Corvane.NewEpisode

// The bring door's panel: the drop zone with its file chooser, the failure of the last import
// under it, or the import's progress card while recordings are brought in. It keeps nothing of
// its own and hands chosen files to `bring`.
Column {
    id: panel
    objectName: "bringPanel"
    required property NewEpisodeData model
    required property var texts
    signal bring(var urls)

    // NewEpisodeData.Kind: importing, failed, ready.
    readonly property bool importing: model.stateKind === 0
    spacing: 14

    ImportProgress {
        objectName: "importProgress"
        width: panel.width
        visible: panel.importing
        progress: panel.model.progress
        cancelText: panel.texts.cancel
        onCancel: panel.model.cancel()
    }

    Item {
        id: zone
        objectName: "dropZone"
        width: panel.width
        visible: !panel.importing
        implicitHeight: stack.implicitHeight + 72

        Rectangle {
            objectName: "dropFill"
            anchors.fill: parent
            radius: 20
            color: panel.model.dropping ? Theme.colors.accentSoft : Theme.colors.bgSunken
        }
        // The dashed outline, drawn inside the fill's edge.
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: Theme.colors.separatorStrong
                strokeWidth: 1
                fillColor: "transparent"
                strokeStyle: ShapePath.DashLine
                dashPattern: [6, 4]
                capStyle: ShapePath.FlatCap
                joinStyle: ShapePath.MiterJoin
                miterLimit: 10
                PathSvg {
                    readonly property real i: 0.5
                    readonly property real r: 19.5
                    readonly property real w: zone.width - 0.5
                    readonly property real h: zone.height - 0.5
                    path: "M " + (i + r) + " " + i + " L " + (w - r) + " " + i
                          + " A " + r + " " + r + " 0 0 1 " + w + " " + (i + r)
                          + " L " + w + " " + (h - r)
                          + " A " + r + " " + r + " 0 0 1 " + (w - r) + " " + h
                          + " L " + (i + r) + " " + h
                          + " A " + r + " " + r + " 0 0 1 " + i + " " + (h - r)
                          + " L " + i + " " + (i + r)
                          + " A " + r + " " + r + " 0 0 1 " + (i + r) + " " + i + " Z"
                }
            }
        }
        Column {
            id: stack
            anchors { left: parent.left; right: parent.right; leftMargin: 24; rightMargin: 24; verticalCenter: parent.verticalCenter }
            spacing: 10
            IconView {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 22; height: 22
                icon: "sf:arrow.down.to.line"
                size: 22
                color: Theme.colors.secondaryLabelToken
                Accessible.ignored: true
            }
            StyledText {
                objectName: "dropTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textStyle: "textTitle2"
                color: Theme.colors.labelToken
                text: panel.texts.dropHere
            }
            StyledText {
                objectName: "dropDetail"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textStyle: "textCallout"
                color: Theme.colors.secondaryLabelToken
                text: panel.texts.dropDetail
            }
            // The button with 6 points more above it.
            Item {
                width: parent.width
                height: choose.implicitHeight + 6
                ButtonView {
                    id: choose
                    objectName: "chooseFile"
                    y: 6
                    anchors.horizontalCenter: parent.horizontalCenter
                    title: panel.texts.chooseFile
                    style: "secondary"
                    size: "regular"
                    onClicked: chooser.open()
                }
            }
        }
    }

    ProblemNote {
        objectName: "bringProblem"
        visible: panel.model.stateKind === 1
        width: Math.min(implicitWidth, panel.width)
        message: panel.model.failure
    }

    FileChooser {
        id: chooser
        objectName: "recordingsChooser"
        kind: "recordings"
        several: true
        nameFilters: [panel.texts.soundFiles]
        onChosen: (files) => panel.bring(files)
    }
}
