import QtQuick
import Corvane.Design
import Corvane.Mix

// The "Advanced" section: its header opens and closes the eight processor rows, which come in
// one after another.
Column {
    id: list
    property MixData mix
    readonly property var texts: mix ? mix.texts : ({})
    readonly property var header: mix ? mix.advancedHeader : ({})
    // The rows keep their identity by position (the chain's order never changes), so a switch
    // flipped redraws its row without playing the entrance again.
    readonly property var rows: mix ? mix.processors : []
    spacing: 10

    Item {
        id: head
        objectName: "advancedHeader"
        width: list.width
        height: headRow.implicitHeight + 12
        Accessible.role: Accessible.Button
        Accessible.name: list.texts.advanced || ""
        Accessible.description: list.header.value || ""
        Accessible.onPressAction: list.mix.toggleAdvanced()
        Row {
            id: headRow
            x: 4
            y: 10
            width: parent.width - 8
            spacing: 8
            Item {
                width: 12; height: 12
                anchors.verticalCenter: parent.verticalCenter
                IconView { anchors.centerIn: parent; icon: list.header.chevron || ""; size: 11; weight: Font.DemiBold; color: Theme.colors.secondaryLabelToken }
            }
            StyledText { id: title; anchors.verticalCenter: parent.verticalCenter; textStyle: "textHeadline"; text: list.texts.advanced || "" }
            Item { width: Math.max(0, headRow.width - 12 - title.width - note.width - 3 * headRow.spacing); height: 1 }
            StyledText { id: note; anchors.verticalCenter: parent.verticalCenter; textStyle: "textCaption"; color: Theme.colors.tertiaryLabelToken; text: list.texts.advancedNote || "" }
        }
        TapHandler { onTapped: list.mix.toggleAdvanced() }
    }

    Repeater {
        model: list.mix && list.mix.advanced ? list.rows.length : 0
        delegate: Enter {
            required property int index
            readonly property var modelData: list.rows[index]
            objectName: "processorRow"
            preset: "fadeUp"
            delay: 0.035 * index
            width: list.width
            height: moduleRow.implicitHeight
            ModuleRow {
                id: moduleRow
                width: list.width
                name: modelData.name
                detail: modelData.detail
                icon: modelData.icon
                on: modelData.on
                bar: modelData.bar
                value: modelData.value
                iconColor: modelData.iconColor
                nameColor: modelData.nameColor
                meterColor: modelData.meterColor
                switchColor: modelData.switchColor
                onToggled: list.mix.toggle(modelData.step)
            }
        }
    }
}
