import QtQuick
import Corvane.Design
import Corvane.Edit

// The transport row over the timeline: play and pause, the playhead clock with the episode's
// length, the keys hint, "Record here" and the timeline's zoom.
Item {
    id: row
    objectName: "editTransport"
    property EditData edit
    readonly property var look: edit ? edit.transport : ({})
    readonly property var texts: edit ? edit.texts : ({})
    // The playhead's clock; ticks while the player plays.
    property string clock: edit ? edit.clock() : ""
    implicitHeight: 46

    Timer {
        interval: 100
        repeat: true
        running: row.look.playing || false
        triggeredOnStart: true
        onTriggered: row.clock = row.edit.clock()
        onRunningChanged: if (!running && row.edit) row.clock = row.edit.clock()
    }
    Connections {
        target: row.edit
        function onViewsChanged() { row.clock = row.edit.clock() }
    }

    Row {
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
            StyledText {
                objectName: "transportClock"
                anchors.verticalCenter: parent.verticalCenter
                textStyle: "textHeadline"
                font.family: "monospace"
                color: Theme.colors.labelToken
                text: row.clock
                Accessible.name: text
            }
            StyledText {
                objectName: "transportLength"
                anchors.verticalCenter: parent.verticalCenter
                textStyle: "textMono"
                color: Theme.colors.tertiaryLabelToken
                text: row.look.length || ""
            }
        }
        StyledText {
            objectName: "keysHint"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textCaption"
            color: Theme.colors.tertiaryLabelToken
            maximumLineCount: 1
            elide: Text.ElideRight
            text: row.texts.hint || ""
        }
    }

    Row {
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
                    width: modelData.factor > 0 ? 20 : 0
                    height: 20
                    objectName: modelData.factor > 0 ? (modelData.factor > 1 ? "zoomIn" : "zoomOut") : "zoomMeterPlace"
                    Accessible.role: modelData.factor > 0 ? Accessible.Button : Accessible.NoRole
                    Accessible.name: modelData.name
                    Accessible.ignored: modelData.factor <= 0
                    Accessible.onPressAction: row.edit.zoomBy(modelData.factor)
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
