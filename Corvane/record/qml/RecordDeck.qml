import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Corvane.Record

// The lower deck: the parts row, every source's meter with the part's mark counts (or the retake
// hint), the transport, and the keys' hint with the spoken-language choice.
Item {
    id: deck
    objectName: "recordDeck"
    required property RecordData record
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        x: 24
        y: 16
        width: deck.width - 48
        spacing: 14

        PartsRow {
            Layout.fillWidth: true
            record: deck.record
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 24
            WrapStack {
                id: meters
                Layout.fillWidth: true
                // Never squeezed under its widest meter: the hint beside it gives way instead.
                Layout.minimumWidth: Math.min(widest, column.width)
                readonly property real widest: {
                    let most = 0
                    for (let i = 0; i < children.length; ++i) most = Math.max(most, children[i].width || 0)
                    return most
                }
                Layout.preferredHeight: implicitHeight
                spacing: 18
                lineSpacing: 10
                Repeater {
                    model: deck.record.sourceRows
                    delegate: Enter {
                        required property var modelData
                        required property int index
                        preset: "fadeUp"
                        delay: 0.05 * index
                        width: meter.implicitWidth
                        height: meter.implicitHeight
                        InputMeter {
                            id: meter
                            record: deck.record
                            row: modelData
                        }
                    }
                }
            }
            Column {
                visible: deck.record.markers > 0 || deck.record.retakes > 0
                spacing: 6
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                Repeater {
                    model: [
                        { on: deck.record.markers > 0, icon: "sf:bookmark.fill", tint: "warning", text: deck.record.markersText, count: deck.record.markers },
                        { on: deck.record.retakes > 0, icon: "sf:arrow.uturn.backward", tint: "record", text: deck.record.retakesText, count: deck.record.retakes }
                    ]
                    delegate: React {
                        required property var modelData
                        visible: modelData.on
                        anchors.right: parent.right
                        preset: "pop"
                        value: modelData.count
                        width: count.implicitWidth
                        height: count.implicitHeight
                        Row {
                            id: count
                            leftPadding: 6
                            rightPadding: 6
                            spacing: 5
                            Accessible.role: Accessible.StaticText
                            Accessible.name: modelData.text
                            IconView {
                                anchors.verticalCenter: parent.verticalCenter
                                icon: modelData.icon
                                size: 10
                                color: Theme.colors[modelData.tint]
                                Accessible.ignored: true
                            }
                            StyledText {
                                textStyle: "textCaption"
                                color: Theme.colors.secondaryLabelToken
                                text: modelData.text
                                Accessible.ignored: true
                            }
                        }
                    }
                }
            }
            // The retake hint takes the room the meters leave, on more lines where it is narrow, and
            // stays out of a room too narrow for a few words, so it is never drawn over a meter.
            Row {
                id: retakeHint
                readonly property real room: column.width - meters.Layout.minimumWidth - 24
                visible: deck.record.markers === 0 && deck.record.retakes === 0 && deck.record.sourceCount === 1
                         && room >= 140
                spacing: 6
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                Layout.maximumWidth: Math.max(0, room)
                Accessible.role: Accessible.StaticText
                Accessible.name: hintText.text
                IconView {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "sf:arrow.uturn.backward"
                    size: 10
                    color: Theme.colors.record
                    Accessible.ignored: true
                }
                StyledText {
                    id: hintText
                    objectName: "retakeHint"
                    Accessible.ignored: true
                    width: Math.min(implicitWidth, retakeHint.room - 16)
                    textStyle: "textCaption"
                    color: Theme.colors.tertiaryLabelToken
                    wrapMode: Text.WordWrap
                    text: qsTranslate("Corvane", "Say “let me try that again” and the edit keeps your last take")
                }
            }
        }

        // A show of two with one input here: said plainly, since both will be on one track.
        StyledText {
            objectName: "sharedInput"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            visible: text !== ""
            textStyle: "textCaption"
            color: Theme.colors.secondaryLabelToken
            wrapMode: Text.WordWrap
            text: deck.record.sharedInput
        }

        // The transport and the hint row take the deck's width: in a narrow page their spacers
        // and the hint give way rather than the row reaching past the page's edge.
        RecordTransport {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            record: deck.record
        }

        // The keys' hint beside the spoken language, on two lines where one is too short for it;
        // where the languages leave too little room even for that, they move under the hint. The
        // hint wraps rather than being cut.
        GridLayout {
            id: hintRow
            readonly property real besideRoom: width - columnSpacing - languageRow.implicitWidth
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            columns: !languageRow.visible || keysHint.implicitWidth * 0.6 <= besideRoom ? 2 : 1
            columnSpacing: 12
            rowSpacing: 6
            StyledText {
                id: keysHint
                objectName: "keysHint"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                textStyle: "textCaption"
                color: Theme.colors.tertiaryLabelToken
                text: qsTranslate("Corvane", "R records and pauses · M drops a marker · Space moves to the next point")
                wrapMode: Text.WordWrap
            }
            Row {
                id: languageRow
                visible: !deck.record.recording && !deck.record.paused
                spacing: 6
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: "textCaption"
                    color: Theme.colors.tertiaryLabelToken
                    text: qsTranslate("Corvane", "Spoken language")
                }
                // The languages heard here, the commonest first; the others from a menu by name.
                Repeater {
                    model: deck.record.languageChips
                    delegate: Chip {
                        required property var modelData
                        anchors.verticalCenter: parent.verticalCenter
                        on: deck.record.language === modelData.code
                        label: modelData.label
                        accessibility: modelData.label
                        onClicked: deck.record.speak(modelData.code)
                    }
                }
                Chip {
                    id: more
                    objectName: "moreLanguages"
                    visible: deck.record.moreLanguages.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    on: false
                    label: deck.record.moreLanguagesTitle
                    accessibility: label
                    onClicked: languages.open()
                    ChoiceMenu {
                        id: languages
                        objectName: "languageMenu"
                        x: more.width - implicitWidth
                        y: -implicitHeight - 4
                        margins: 8
                        rowWidth: 180
                        choices: deck.record.moreLanguages
                        onChosen: (code) => deck.record.speak(code)
                    }
                }
            }
        }
    }
}
