import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Shows

// The top of the publish page: the episode's cover, title and facts line on the left; on the
// right the release time capsule, the release choices while they are open, and the primary
// action: the progress of the files or of the posts, "Publish now" once an account is
// connected, else "Export the episode".
RowLayout {
    id: head
    objectName: "publishHead"
    required property QtObject publish
    readonly property var shown: publish.head
    spacing: 18

    ShowCover {
        objectName: "publishCover"
        Layout.alignment: Qt.AlignVCenter
        Layout.preferredWidth: 96
        Layout.preferredHeight: 96
        size: 96
        rounded: true
        title: head.shown.title
        show: head.shown.coverShow
        number: head.shown.coverNumber
        palette: head.shown.palette
        font: head.shown.font
        photo: head.shown.photo
        artwork: head.shown.artwork
        Accessible.name: [head.shown.coverShow, head.shown.title, head.shown.coverNumber].filter(t => t !== "").join(", ")
    }
    ColumnLayout {
        Layout.alignment: Qt.AlignVCenter
        Layout.fillWidth: true
        spacing: 6
        StyledText {
            objectName: "publishTitle"
            Layout.fillWidth: true
            textStyle: "textTitle"
            color: Theme.colors.labelToken
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: head.shown.title
        }
        StyledText {
            objectName: "publishFacts"
            Layout.fillWidth: true
            textStyle: "textBody"
            color: Theme.colors.secondaryLabelToken
            elide: Text.ElideRight
            text: head.shown.facts
        }
    }
    ColumnLayout {
        Layout.alignment: Qt.AlignVCenter
        spacing: 8
        ReleaseTime {
            Layout.alignment: Qt.AlignRight
            publish: head.publish
        }
        Enter {
            preset: "fromTop"
            Layout.alignment: Qt.AlignRight
            visible: head.shown.picking
            implicitWidth: choices.implicitWidth
            implicitHeight: choices.implicitHeight
            ReleaseChoices {
                id: choices
                publish: head.publish
            }
        }
        // The primary action, the first case that holds.
        Row {
            objectName: "making"
            Layout.alignment: Qt.AlignRight
            Layout.preferredHeight: 42
            visible: head.shown.action === "making" || head.shown.action === "scheduling"
            spacing: 8
            Spinner { anchors.verticalCenter: parent.verticalCenter }
            StyledText {
                objectName: "progressText"
                anchors.verticalCenter: parent.verticalCenter
                textStyle: "textBody"
                color: Theme.colors.secondaryLabelToken
                text: head.shown.action === "making" ? head.shown.making : head.publish.texts.schedulingPosts
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        ButtonView {
            objectName: "publishButton"
            Layout.alignment: Qt.AlignRight
            visible: head.shown.action === "publish"
            title: head.shown.publishTitle
            icon: "sf:paperplane"
            style: "primary"
            size: "large"
            enabled: head.shown.publishEnabled
            opacity: enabled ? 1 : 0.4
            onClicked: head.publish.pressPrimary()
        }
        ButtonView {
            objectName: "exportEpisodeButton"
            Layout.alignment: Qt.AlignRight
            visible: head.shown.action === "export"
            title: head.shown.exportTitle
            icon: "sf:square.and.arrow.down"
            style: "primary"
            size: "large"
            onClicked: head.publish.pressPrimary()
        }
    }
}
