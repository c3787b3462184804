import QtQuick
import QtQuick.Layouts
import Corvane.Design

// "While you were away": one line per fact the studio found, each a way into its episode.
Rectangle {
    id: away
    objectName: "homeAway"
    property string title
    // The facts' lines as the home page gives them: title, detail, id, delay.
    property var lines: []
    signal open(int index)

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 36
    radius: 20
    antialiasing: true
    color: Theme.colors.surface

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 18 }
        spacing: 12
        StyledText {
            textStyle: "textTitle2"
            color: Theme.colors.labelToken
            text: away.title
        }
        Repeater {
            model: away.lines
            delegate: Enter {
                id: entering
                required property var modelData
                required property int index
                Layout.fillWidth: true
                Layout.preferredHeight: fact.implicitHeight
                preset: "fadeUp"
                delay: modelData.delay
                Item {
                    id: fact
                    objectName: "awayLine"
                    width: entering.width
                    implicitHeight: texts.implicitHeight
                    Accessible.role: Accessible.Button
                    Accessible.name: entering.modelData.title + ", " + entering.modelData.detail
                    Accessible.onPressAction: away.open(entering.index)
                    RowLayout {
                        id: texts
                        anchors { left: parent.left; right: parent.right }
                        spacing: 10
                        IconView {
                            Layout.alignment: Qt.AlignTop
                            Layout.topMargin: 2
                            Layout.preferredWidth: 13
                            Layout.preferredHeight: 13
                            icon: "sf:checkmark.circle.fill"
                            size: 13
                            color: Theme.colors.success
                            Accessible.ignored: true
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 1
                            StyledText {
                                Layout.fillWidth: true
                                textStyle: "textBody"
                                color: Theme.colors.labelToken
                                wrapMode: Text.WordWrap
                                text: entering.modelData.title
                                Accessible.ignored: true
                            }
                            StyledText {
                                Layout.fillWidth: true
                                textStyle: "textCaption"
                                color: Theme.colors.tertiaryLabelToken
                                text: entering.modelData.detail
                                Accessible.ignored: true
                            }
                        }
                    }
                    TapHandler { onTapped: away.open(entering.index) }
                }
            }
        }
    }
}
