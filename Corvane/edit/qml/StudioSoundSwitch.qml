import QtQuick
import QtQuick.Controls.Basic
import Corvane.Design
import Corvane.Mix

// The edit bar's Studio sound control: a check box with its words that turns Studio sound on or
// off, and while on a small strength slider for all voices with its number. The strength under
// the finger is held here and committed once, when the drag ends. The model is the open
// episode's mix model (`soundSwitch`, `toggleStudioSound`, `setStrengthForAll`).
Rectangle {
    id: control
    objectName: "studioSoundControl"
    property MixData mix
    property var held: undefined
    readonly property var look: mix ? mix.soundSwitch : ({})
    readonly property var texts: mix ? mix.texts : ({})
    readonly property int shown: held !== undefined ? held : (look.strength !== undefined ? look.strength : 0)

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 28
    radius: 10
    color: Theme.colors.surfaceRaised
    border.width: 0.5
    border.color: Theme.colors.separatorToken
    antialiasing: true

    Row {
        id: row
        x: 10
        height: parent.height
        spacing: 10
        Row {
            id: check
            objectName: "studioSoundCheck"
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Accessible.role: Accessible.CheckBox
            Accessible.name: control.texts.studioSound || ""
            Accessible.description: control.look.value || ""
            Accessible.checkable: true
            Accessible.checked: control.look.on || false
            Accessible.onPressAction: control.mix.toggleStudioSound()
            Accessible.onToggleAction: control.mix.toggleStudioSound()
            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: control.look.icon || ""
                size: 12
                color: Theme.colors[control.look.iconColor || "tertiaryLabelToken"]
                Accessible.ignored: true
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: "textCallout"
                text: control.texts.studioSound || ""
                Accessible.ignored: true
            }
            TapHandler { onTapped: control.mix.toggleStudioSound() }
        }
        Slider {
            id: slider
            objectName: "studioSoundStrength"
            visible: control.look.on || false
            anchors.verticalCenter: parent.verticalCenter
            width: 84
            height: 20
            from: 0; to: 100
            value: control.shown
            palette.dark: Theme.colors.accentToken
            Accessible.name: "Strength"
            onMoved: control.held = Math.round(value)
            onPressedChanged: {
                if (pressed || control.held === undefined) return
                const value = control.held
                control.held = undefined
                control.mix.setStrengthForAll(value)
            }
        }
        StyledText {
            objectName: "studioSoundNumber"
            visible: control.look.on || false
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textMono"
            color: Theme.colors.secondaryLabelToken
            text: control.shown + "%"
        }
    }
}
