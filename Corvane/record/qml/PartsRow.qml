import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Record

// The plan's parts as chips: the one being recorded, the ones recorded with their lengths; a
// click goes to a part, "New part" adds one.
RowLayout {
    id: parts
    required property RecordData record
    spacing: 6

    StyledText {
        textStyle: "textMicro"
        color: Theme.colors.tertiaryLabelToken
        text: qsTranslate("Corvane", "Parts")
        rightPadding: 4
    }
    Flickable {
        id: strip
        Layout.fillWidth: true
        Layout.preferredHeight: chips.height
        contentWidth: chips.width
        contentHeight: chips.height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Row {
            id: chips
            spacing: 6
            Repeater {
                model: parts.record.partChips
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    objectName: "partChip"
                    width: content.implicitWidth + 22
                    height: content.implicitHeight + 10
                    radius: height / 2
                    color: modelData.current ? Theme.colors.recordSoft : Theme.colors.fillSubtle
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.lengthText !== "" ? modelData.name + ", " + modelData.lengthText : modelData.name
                    Accessible.selectable: true
                    Accessible.selected: modelData.current
                    Accessible.onPressAction: parts.record.goToPart(modelData.id)
                    Row {
                        id: content
                        x: 11
                        y: 5
                        spacing: 6
                        IconView {
                            anchors.verticalCenter: parent.verticalCenter
                            size: 9
                            icon: chip.modelData.done ? "sf:checkmark" : chip.modelData.current ? "sf:record.circle" : "sf:circle.dotted"
                            color: chip.modelData.done ? Theme.colors.success
                                 : chip.modelData.current ? Theme.colors.record : Theme.colors.tertiaryLabelToken
                        }
                        StyledText {
                            anchors.verticalCenter: parent.verticalCenter
                            textStyle: "textCaption"
                            color: chip.modelData.current ? Theme.colors.labelToken : Theme.colors.secondaryLabelToken
                            text: chip.modelData.name
                        }
                        StyledText {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: chip.modelData.lengthText !== ""
                            textStyle: "textMono"
                            color: Theme.colors.tertiaryLabelToken
                            text: chip.modelData.lengthText
                        }
                    }
                    TapHandler { onTapped: parts.record.goToPart(chip.modelData.id) }
                }
            }
        }
    }
    ButtonView {
        objectName: "newPart"
        title: "New part"
        icon: "sf:plus"
        style: "ghost"
        size: "small"
        onClicked: parts.record.addPart()
    }
}
