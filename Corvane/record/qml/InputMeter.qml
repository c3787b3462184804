import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Record

// One source's meter row: the button that says where the source comes from, with its menu of
// other inputs and "Remove this source", over the live meter of its level. `row` is one entry of
// the model's sourceRows.
Column {
    id: meter
    required property RecordData record
    required property var row
    readonly property bool locked: record.recording || record.paused
    property var moves: []
    spacing: 6

    Item {
        id: button
        objectName: "sourceButton"
        implicitWidth: place.implicitWidth
        implicitHeight: place.implicitHeight
        enabled: !meter.locked
        opacity: enabled ? 1 : 0.5
        Accessible.role: Accessible.Button
        Accessible.name: meter.row.whereFrom
        Accessible.onPressAction: if (enabled) button.openMenu()

        function openMenu() {
            meter.moves = meter.record.moveRows(meter.row.id)
            menu.popup(button, 0, button.height + 2)
        }

        Row {
            id: place
            spacing: 5
            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: meter.row.icon
                size: 10
                color: Theme.colors.secondaryLabelToken
                Accessible.ignored: true
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: "textCaption"
                color: Theme.colors.tertiaryLabelToken
                text: meter.row.whereFrom
                maximumLineCount: 1
                Accessible.ignored: true
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: button.openMenu()
        }

        Menu {
            id: menu
            Instantiator {
                model: meter.row.device ? meter.moves : []
                delegate: MenuItem {
                    required property var modelData
                    required property int index
                    text: modelData.title
                    checkable: true
                    checked: modelData.checked
                    onTriggered: meter.record.moveSource(meter.row.id, index)
                }
                onObjectAdded: (index, item) => menu.insertItem(index, item)
                onObjectRemoved: (index, item) => menu.removeItem(item)
            }
            Instantiator {
                model: meter.record.sourceCount >= 2 ? 1 : 0
                delegate: MenuSeparator {}
                onObjectAdded: (index, item) => menu.addItem(item)
                onObjectRemoved: (index, item) => menu.removeItem(item)
            }
            Instantiator {
                model: meter.record.sourceCount >= 2 ? 1 : 0
                delegate: MenuItem {
                    text: qsTranslate("Corvane", "Remove this source")
                    palette.windowText: Theme.colors.record
                    onTriggered: meter.record.removeSource(meter.row.id)
                }
                onObjectAdded: (index, item) => menu.addItem(item)
                onObjectRemoved: (index, item) => menu.removeItem(item)
            }
        }
    }

    Meter {
        label: meter.row.caption
        barWidth: meter.record.meterWidth
        record: meter.record
        index: meter.row.index
    }
}
