import QtQuick
import QtQuick.Dialogs
import Corvane.Design
import Corvane.Navigation
import Corvane.Package

// The cards that give the covers more than the brand's looks: a reference cover the person likes
// (its feel is measured for the Producer) and the person's own photo, cut out on this computer.
// Below them, the reference named with a way to drop it.
Column {
    id: sources
    property PackageData stage
    property Desk desk
    readonly property var texts: stage ? stage.texts : ({})
    spacing: 12

    component SourceCard: Rectangle {
        id: card
        property string icon
        property string title
        property string detail
        signal chosen()
        implicitHeight: Math.max(15, body.implicitHeight) + 24
        radius: 14
        color: Theme.colors.fillSubtle
        border.color: Theme.colors.separatorStrong
        border.width: 1
        antialiasing: true
        opacity: enabled ? 1 : 0.4
        Accessible.role: Accessible.Button
        Accessible.name: title + ", " + detail
        Accessible.onPressAction: if (enabled) card.chosen()
        IconView {
            id: glyph
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            icon: card.icon
            size: 15
            color: Theme.colors.accentToken
            Accessible.ignored: true
        }
        Column {
            id: body
            anchors { left: glyph.right; leftMargin: 10; right: parent.right; rightMargin: 14
                      verticalCenter: parent.verticalCenter }
            spacing: 2
            StyledText { width: parent.width; textStyle: "textHeadline"; color: Theme.colors.labelToken
                         text: card.title; elide: Text.ElideRight }
            StyledText { width: parent.width; textStyle: "textCaption"; color: Theme.colors.tertiaryLabelToken
                         text: card.detail; wrapMode: Text.WordWrap }
        }
        MouseArea {
            anchors.fill: parent
            enabled: card.enabled
            onClicked: card.chosen()
        }
    }

    Row {
        spacing: 10
        width: sources.width
        SourceCard {
            objectName: "referenceCard"
            width: (sources.width - 10) / 2
            icon: "sf:photo.on.rectangle"
            title: sources.texts.referenceTitle || ""
            detail: sources.texts.referenceDetail || ""
            enabled: sources.stage ? sources.stage.canAsk : false
            onChosen: sources.pickPicture(true)
        }
        SourceCard {
            objectName: "photoCard"
            width: (sources.width - 10) / 2
            icon: "sf:person.crop.square"
            title: sources.texts.photoTitle || ""
            detail: sources.texts.photoDetail || ""
            enabled: sources.stage ? !sources.stage.cutting : false
            onChosen: sources.pickPicture(false)
        }
    }
    Row {
        objectName: "referenceLine"
        spacing: 8
        visible: sources.stage ? sources.stage.reference !== "" : false
        Tag {
            tone: "accent"
            icon: "sf:photo"
            label: (sources.texts.referenceTag || "").arg(sources.stage ? sources.stage.reference : "")
        }
        StyledText {
            objectName: "removeReference"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textCaption"
            color: Theme.colors.secondaryLabelToken
            text: sources.texts.remove || ""
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: sources.stage.removeReference()
            MouseArea { anchors.fill: parent; onClicked: sources.stage.removeReference() }
        }
    }

    // A file the automation driver set on the desk answers in place of the dialog.
    function pickPicture(reference) {
        const given = sources.desk ? sources.desk.takeChosen() : []
        if (given.length > 0) {
            sources.picked(reference, given[0])
            return
        }
        pick.forReference = reference
        pick.open()
    }
    function picked(reference, file) {
        if (reference)
            sources.stage.chooseReference(file)
        else
            sources.stage.choosePhoto(file)
    }

    // One picture file at a time, pictures only.
    FileDialog {
        id: pick
        objectName: "pictureDialog"
        property bool forReference: false
        fileMode: FileDialog.OpenFile
        nameFilters: [(sources.texts.pictures || "") + " (*.jpg *.jpeg *.png *.webp *.heic *.heif *.tif *.tiff *.gif *.bmp)"]
        onAccepted: sources.picked(forReference, selectedFile)
    }
}
