import QtQuick
import QtQuick.Controls.Basic
import Corvane.Design
import Corvane.Record
import Corvane.BrandKit

// The names card: the show's respellings, each with its remove control, and the row that adds
// one ("Heard as" → "Write it as", Add or Return).
BrandCard {
    id: card
    objectName: "brandNames"
    property BrandKitPage kit
    readonly property var texts: kit ? kit.texts : ({})
    delay: 0.2

    component NameField: TextField {
        padding: 0
        topPadding: 8
        bottomPadding: 8
        leftPadding: 10
        rightPadding: 10
        font: TypeScale.font("textBody")
        color: Theme.colors.labelToken
        placeholderTextColor: Theme.colors.tertiaryLabelToken
        selectByMouse: true
        Accessible.name: placeholderText
        background: Rectangle { radius: 10; color: Theme.colors.surfaceRaised }
        onAccepted: card.kit.addName()
    }

    StyledText { textStyle: "textTitle2"; color: Theme.colors.labelToken; text: card.texts.names || "" }
    StyledText {
        width: parent.width
        textStyle: "textCaption"
        color: Theme.colors.tertiaryLabelToken
        wrapMode: Text.WordWrap
        text: card.texts.namesNote || ""
    }
    Repeater {
        model: card.kit ? card.kit.names : []
        delegate: NameRow {
            required property var modelData
            width: parent.width
            heard: modelData.heard
            written: modelData.written
            onRemove: card.kit.remove(modelData.heard, modelData.written)
            OpacityAnimator on opacity { from: 0; to: 1; duration: 200 }
        }
    }
    Rectangle { width: parent.width; height: 1; color: Theme.colors.separatorToken }
    Row {
        id: entry
        width: parent.width
        spacing: 8
        readonly property real fieldWidth: (width - arrow.width - add.width - 3 * spacing) / 2
        NameField {
            objectName: "heardField"
            width: entry.fieldWidth
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: card.texts.heardAs || ""
            text: card.kit ? card.kit.heard : ""
            onTextEdited: card.kit.heard = text
        }
        IconView {
            id: arrow
            anchors.verticalCenter: parent.verticalCenter
            icon: "sf:arrow.right"
            size: 10
            color: Theme.colors.quaternaryLabelToken
            Accessible.ignored: true
        }
        NameField {
            objectName: "writtenField"
            width: entry.fieldWidth
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: card.texts.writeAs || ""
            text: card.kit ? card.kit.written : ""
            onTextEdited: card.kit.written = text
        }
        ButtonView {
            id: add
            anchors.verticalCenter: parent.verticalCenter
            title: card.texts.add || ""
            icon: "sf:plus"
            style: "secondary"
            size: "small"
            enabled: card.kit && card.kit.canAdd
            opacity: enabled ? 1 : 0.4
            onClicked: card.kit.addName()
        }
    }
}
