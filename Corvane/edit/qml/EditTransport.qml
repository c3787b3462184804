import QtQuick
import Corvane.Design
import Corvane.Edit
import Corvane.Timeline

// The transport row over the timeline: play and pause, the playhead clock with the episode's
// length, the keys hint, "Record here" and the timeline's zoom.
Item {
    id: row
    objectName: "editTransport"
    property EditData edit
    readonly property var look: edit ? edit.transport : ({})
    readonly property var texts: edit ? edit.texts : ({})
    implicitHeight: 46

    Row {
        id: leading
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 12
        Rectangle {
            objectName: "playButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 30; height: 30; radius: 15
            color: Theme.colors.cream
            Accessible.role: Accessible.Button
            Accessible.name: row.look.playLabel || ""
            Accessible.onPressAction: row.edit.togglePlay()
            IconView {
                anchors.centerIn: parent
                width: 11; height: 11
                icon: row.look.playIcon || "sf:play.fill"
                size: 11
                color: Theme.colors.onCream
                Accessible.ignored: true
            }
            MouseArea {
                anchors.fill: parent
                onClicked: row.edit.togglePlay()
            }
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            TransportClock {
                anchors.verticalCenter: parent.verticalCenter
                player: row.edit ? row.edit.player : null
                length: row.edit && row.edit.player ? row.edit.player.length : 0
            }
            StyledText {
                objectName: "transportLength"
                anchors.verticalCenter: parent.verticalCenter
                textStyle: "textMono"
                color: Theme.colors.tertiaryLabelToken
                text: row.look.length || ""
            }
        }
        // The whole hint where the row has room for it, else the longest shorter one that fits,
        // else none: never a hint cut mid-word.
        StyledText {
            id: keysHint
            objectName: "keysHint"
            readonly property real room: Math.max(0, trailing.x - 12 - leading.x - x)
            readonly property var hints: [row.texts.hint, row.texts.hintShort, row.texts.hintShortest]
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textCaption"
            color: Theme.colors.tertiaryLabelToken
            wrapMode: Text.NoWrap
            text: hints.find(hint => hint && measure.advanceWidth(hint) + 1 <= room) || ""
            visible: text !== ""
            FontMetrics {
                id: measure
                font: keysHint.font
            }
        }
    }

    Row {
        id: trailing
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 12
        ButtonView {
            objectName: "recordHere"
            visible: row.look.recordHere || false
            anchors.verticalCenter: parent.verticalCenter
            title: row.texts.recordHere || ""
            icon: "sf:mic"
            style: "ghost"
            size: "small"
            onClicked: row.edit.recordHere()
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Repeater {
                // Zoom out, the meter's place, zoom in.
                model: [
                    { name: row.texts.zoomOut || "", icon: "sf:minus.magnifyingglass", factor: 0.625 },
                    { name: "", icon: "", factor: 0 },
                    { name: row.texts.zoomIn || "", icon: "sf:plus.magnifyingglass", factor: 1.6 }
                ]
                delegate: Item {
                    required property var modelData
                    width: modelData.factor > 0 ? 20 : meter.implicitWidth
                    height: 20
                    objectName: modelData.factor > 0 ? (modelData.factor > 1 ? "zoomIn" : "zoomOut") : "zoomMeter"
                    Accessible.role: modelData.factor > 0 ? Accessible.Button : Accessible.NoRole
                    Accessible.name: modelData.name
                    Accessible.ignored: modelData.factor <= 0
                    Accessible.onPressAction: row.edit.zoomBy(modelData.factor)
                    ZoomMeter {
                        id: meter
                        visible: parent.modelData.factor <= 0
                        anchors.fill: parent
                        timeline: parent.modelData.factor <= 0 && row.edit ? row.edit.timeline : null
                    }
                    IconView {
                        visible: parent.modelData.factor > 0
                        anchors.centerIn: parent
                        width: 12; height: 12
                        icon: parent.modelData.icon
                        size: 12
                        color: Theme.colors.tertiaryLabelToken
                        Accessible.ignored: true
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: parent.modelData.factor > 0
                        onClicked: row.edit.zoomBy(parent.modelData.factor)
                    }
                }
            }
        }
    }
}
