import QtQuick
import Corvane.Design
import Corvane.Clips

// Why there are no clips, and the way on: the edit stage, and asking the Producer for the
// episode's best moments when it can have them found. `look` is the model's empty state.
Item {
    id: empty
    property ClipsData clips
    property var look: ({})

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width, 380)
        spacing: 14
        IconView {
            anchors.horizontalCenter: parent.horizontalCenter
            icon: "sf:film.stack"
            size: 34
            weight: Font.Light
            color: Theme.colors.tertiaryLabelToken
            Accessible.ignored: true
        }
        StyledText {
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: "textTitle"
            textFormat: Text.PlainText
            text: empty.look.title || ""
            color: Theme.colors.labelToken
        }
        StyledText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textStyle: "textBody"
            textFormat: Text.PlainText
            text: empty.look.text || ""
            color: Theme.colors.secondaryLabelToken
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            ButtonView {
                objectName: "findMoments"
                visible: empty.look.find || false
                title: empty.look.findTitle || ""
                icon: "sf:text.magnifyingglass"
                style: "primary"
                size: "regular"
                enabled: empty.look.findEnabled || false
                opacity: enabled ? 1 : 0.4
                onClicked: empty.clips.askProducer()
            }
            ButtonView {
                objectName: "openEdit"
                visible: (empty.look.openEdit || "") !== ""
                title: empty.look.openEdit || ""
                icon: "sf:text.quote"
                style: "secondary"
                size: "regular"
                onClicked: empty.clips.openEdit()
            }
        }
        StyledText {
            objectName: "findMomentsNeeds"
            width: parent.width
            visible: (empty.look.find || false) && text !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textStyle: "textCaption"
            textFormat: Text.PlainText
            text: empty.look.findNeeds || ""
            color: Theme.colors.secondaryLabelToken
        }
    }
}
