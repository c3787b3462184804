import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Sounds

// The panel in which a sound or music is chosen for the playhead: the heading with the shelf
// chips and Cancel, one card per offer of the shelf shown (the spinner while the starter sounds
// are still being made), choosing a file or recording one, and what sounds do on the timeline.
// `edit` is the edit stage's model; the screen answers `chooseFiles` with its file chooser and
// `record` by going to the studio.
Rectangle {
    id: picker
    objectName: "soundPicker"
    property QtObject edit
    readonly property var look: edit ? edit.picker : ({})
    readonly property QtObject player: edit ? edit.player : null
    signal chooseFiles()
    signal record()

    // The heading follows the playhead: read again as it rests and while it plays.
    property string heading: ""
    function readHeading() { heading = picker.edit ? picker.edit.heading() : "" }
    Component.onCompleted: readHeading()
    Connections {
        target: picker.player
        function onRestingPositionChanged() { picker.readHeading() }
    }
    Connections {
        target: picker.edit
        function onSoundsChanged() { picker.readHeading() }
    }
    Timer {
        interval: 100
        repeat: true
        running: picker.visible && picker.player !== null && picker.player.isPlaying
        onTriggered: picker.readHeading()
    }

    color: Theme.colors.surfaceRaised
    implicitHeight: rows.implicitHeight + 24

    Column {
        id: rows
        x: 16
        y: 12
        width: parent.width - 32
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(headingText.implicitHeight, cancel.implicitHeight)
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                IconView {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 11
                    height: 11
                    icon: "sf:pin.fill"
                    size: 11
                    color: Theme.colors.accentToken
                    Accessible.ignored: true
                }
                StyledText {
                    id: headingText
                    objectName: "pickerHeading"
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: "textHeadline"
                    color: Theme.colors.labelToken
                    text: picker.heading
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Row {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: 8
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Repeater {
                        model: picker.look.shelves || []
                        delegate: Item {
                            id: chip
                            required property var modelData
                            implicitWidth: chipText.implicitWidth + 20
                            implicitHeight: chipText.implicitHeight + 8
                            width: implicitWidth
                            height: implicitHeight
                            Accessible.role: Accessible.Button
                            Accessible.name: chip.modelData.text
                            Accessible.selected: chip.modelData.current
                            Accessible.onPressAction: picker.edit.showShelf(chip.modelData.shelf)
                            Rectangle {
                                anchors.fill: parent
                                radius: height / 2
                                color: chip.modelData.current ? Theme.colors.fillSelected : Theme.colors.fillSubtle
                                antialiasing: true
                            }
                            StyledText {
                                id: chipText
                                x: 10
                                y: 4
                                textStyle: "textCaption"
                                color: chip.modelData.current ? Theme.colors.labelToken : Theme.colors.secondaryLabelToken
                                text: chip.modelData.text
                                Accessible.ignored: true
                            }
                            TapHandler { onTapped: picker.edit.showShelf(chip.modelData.shelf) }
                        }
                    }
                }
                ButtonView {
                    id: cancel
                    objectName: "pickerCancel"
                    anchors.verticalCenter: parent.verticalCenter
                    title: picker.look.cancel || ""
                    style: "ghost"
                    size: "small"
                    onClicked: picker.edit.closePicker()
                }
            }
        }

        Flickable {
            objectName: "offers"
            width: parent.width
            height: 92
            contentWidth: offerRow.implicitWidth
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: offerRow
                height: parent.height
                spacing: 8
                Repeater {
                    model: picker.look.offers || []
                    delegate: SoundCard {
                        required property var modelData
                        anchors.verticalCenter: parent.verticalCenter
                        offer: modelData
                        edit: picker.edit
                    }
                }
                Item {
                    objectName: "preparing"
                    visible: picker.look.preparing || false
                    width: 168
                    height: 70
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: visible ? (picker.look.making || "") : ""
                    Spinner { anchors.centerIn: parent }
                }
                StyledText {
                    objectName: "starterFailed"
                    visible: (picker.look.failed || "") !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: "textCallout"
                    color: Theme.colors.secondaryLabelToken
                    text: picker.look.failed || ""
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        Item {
            width: parent.width
            height: Math.max(choose.implicitHeight, dragHint.implicitHeight)
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                ButtonView {
                    id: choose
                    objectName: "chooseSoundFile"
                    title: picker.look.choose || ""
                    icon: "sf:folder"
                    style: "secondary"
                    size: "small"
                    onClicked: picker.chooseFiles()
                }
                ButtonView {
                    objectName: "recordItNow"
                    title: picker.look.record || ""
                    icon: "sf:record.circle"
                    style: "ghost"
                    size: "small"
                    onClicked: picker.record()
                }
            }
            StyledText {
                id: dragHint
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: Math.min(implicitWidth, Math.max(0, parent.width - choose.width - 200))
                elide: Text.ElideRight
                maximumLineCount: 1
                textStyle: "textCaption"
                color: Theme.colors.secondaryLabelToken
                text: picker.look.dragHint || ""
            }
        }

        StyledText {
            width: parent.width
            wrapMode: Text.WordWrap
            textStyle: "textCaption"
            color: Theme.colors.tertiaryLabelToken
            text: picker.look.note || ""
        }
    }
}
