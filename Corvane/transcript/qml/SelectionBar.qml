import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Transcript

// The floating bar over the transcript while words are chosen: the quotation with its length and
// what can be done with those words; chosen words that are all cut can only be restored. Made
// narrower than it would be, the quotation gives way (elided in its middle), nothing else.
Item {
    id: bar
    property TranscriptData transcript
    readonly property bool cut: transcript ? transcript.selectionIsCut : false
    implicitWidth: row.implicitWidth + 14 + 6
    implicitHeight: row.implicitHeight + 12
    visible: opacity > 0
    opacity: transcript && transcript.hasSelection ? 1 : 0
    Behavior on opacity { SpringMotion { response: 0.2 } }

    ViewGlass {
        anchors.fill: parent
        capsule: true
        surface: "surface"
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 6
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 8

        IconView {
            Layout.minimumWidth: implicitWidth
            icon: "sf:text.quote"
            size: 12
            color: Theme.colors.secondaryLabelToken
            Accessible.ignored: true
        }
        StyledText {
            objectName: "quotation"
            textStyle: "textCallout"
            text: bar.transcript ? bar.transcript.quotation : ""
            elide: Text.ElideMiddle
            maximumLineCount: 1
            Layout.fillWidth: true
            Layout.maximumWidth: 320
        }
        StyledText {
            objectName: "selectionLength"
            Layout.minimumWidth: implicitWidth
            textStyle: "textMono"
            color: Theme.colors.tertiaryLabelToken
            text: bar.transcript ? bar.transcript.lengthText : ""
        }
        Rectangle {
            implicitWidth: 0.5
            Layout.minimumWidth: implicitWidth
            implicitHeight: 18
            color: Theme.colors.separatorStrong
        }
        ButtonView {
            objectName: "restore"
            visible: bar.cut
            title: "Restore"
            icon: "sf:arrow.uturn.backward"
            style: "ghost"
            size: "small"
            Layout.minimumWidth: implicitWidth
            onClicked: bar.transcript.cutSelection()
        }
        ButtonView {
            objectName: "makeClip"
            visible: !bar.cut
            title: "Make a clip"
            icon: "sf:play.rectangle"
            style: "primary"
            size: "small"
            Layout.minimumWidth: implicitWidth
            onClicked: bar.transcript.makeClipAndOpen()
        }
        ButtonView {
            objectName: "cut"
            visible: !bar.cut
            title: "Cut"
            icon: "sf:scissors"
            style: "ghost"
            size: "small"
            Layout.minimumWidth: implicitWidth
            onClicked: bar.transcript.cutSelection()
        }
        ButtonView {
            objectName: "reRecord"
            visible: !bar.cut
            title: "Re-record"
            icon: "sf:mic"
            style: "ghost"
            size: "small"
            Layout.minimumWidth: implicitWidth
            onClicked: bar.transcript.reRecordSelection()
        }
        ButtonView {
            objectName: "addSound"
            visible: !bar.cut
            title: "Add a sound here"
            icon: "sf:speaker.wave.2"
            style: "ghost"
            size: "small"
            Layout.minimumWidth: implicitWidth
            onClicked: bar.transcript.addSoundHere()
        }
    }
}
