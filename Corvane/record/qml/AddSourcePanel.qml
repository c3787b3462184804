import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Corvane.Record

// The band where one more source is picked: a microphone, an input of an interface or a
// program's sound, with a name typed first. Everything it shows and keeps is the model's.
Rectangle {
    id: panel
    objectName: "addSourcePanel"
    required property RecordData record
    implicitHeight: content.implicitHeight + 28
    color: Theme.colors.surfaceRaised

    Column {
        id: content
        x: 20
        y: 14
        width: panel.width - 40
        spacing: 10

        RowLayout {
            width: content.width
            spacing: 8
            StyledText {
                textStyle: "textHeadline"
                color: Theme.colors.labelToken
                text: qsTranslate("Corvane", "What do you want to record?")
            }
            StyledText {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                textStyle: "textCaption"
                color: Theme.colors.tertiaryLabelToken
                text: qsTranslate("Corvane", "Up to 8 at once. Each one is kept raw on its own track.")
                // Beside the name field on as many lines as its room asks, never cut.
                wrapMode: Text.WordWrap
            }
            TextField {
                id: name
                objectName: "sourceName"
                Layout.preferredWidth: 220
                topPadding: 6
                bottomPadding: 6
                leftPadding: 10
                rightPadding: 10
                font: TypeScale.font("textBody")
                color: Theme.colors.labelToken
                placeholderText: qsTranslate("Corvane", "Name it: Maren, Sound pad…")
                placeholderTextColor: Theme.colors.tertiaryLabelToken
                selectByMouse: true
                Accessible.name: qsTranslate("Corvane", "Name of this source")
                text: panel.record.newName
                onTextEdited: panel.record.newName = text
                background: Rectangle {
                    radius: 10
                    color: Theme.colors.surfaceHigh
                }
            }
            ButtonView {
                objectName: "cancelAdding"
                title: "Cancel"
                style: "ghost"
                size: "small"
                onClicked: panel.record.toggleAdding()
            }
        }

        Row {
            id: columns
            width: content.width
            spacing: 10
            Repeater {
                model: panel.record.choiceColumns
                delegate: Rectangle {
                    id: column
                    required property var modelData
                    required property int index
                    width: (columns.width - 20) / 3
                    height: list.implicitHeight + 24
                    radius: 14
                    color: Theme.colors.surfaceHigh
                    Column {
                        id: list
                        x: 12
                        y: 12
                        width: column.width - 24
                        spacing: 6
                        Row {
                            id: heading
                            spacing: 8
                            Accessible.role: Accessible.Heading
                            Accessible.name: column.modelData.title
                            IconView {
                                id: headingIcon
                                anchors.verticalCenter: parent.verticalCenter
                                icon: column.modelData.icon
                                size: 13
                                color: Theme.colors.accentToken
                                Accessible.ignored: true
                            }
                            // Within its column: a title longer than the room wraps rather than
                            // running on under the next column.
                            StyledText {
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, list.width - headingIcon.width - heading.spacing)
                                wrapMode: Text.Wrap
                                textStyle: "textHeadline"
                                color: Theme.colors.labelToken
                                text: column.modelData.title
                                Accessible.ignored: true
                            }
                        }
                        StyledText {
                            visible: column.modelData.rows.length === 0
                            width: list.width
                            wrapMode: Text.Wrap
                            textStyle: "textCaption"
                            color: Theme.colors.tertiaryLabelToken
                            text: column.modelData.empty
                        }
                        Repeater {
                            model: column.modelData.rows
                            delegate: SourceChoiceRow {
                                required property var modelData
                                required property int index
                                width: list.width
                                name: modelData.name
                                detail: modelData.detail
                                enabled: modelData.enabled
                                onAdd: panel.record.addChoice(column.index, index)
                            }
                        }
                    }
                }
            }
        }
    }
}
