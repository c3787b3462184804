import QtQuick
import Corvane.Design

// One option of a row of choices in a form: a capsule filled cream when chosen. A click chooses
// it inside a spring; the accessibility action chooses it at once. Only the capsule takes clicks.
Item {
    id: choice
    property string title
    property bool chosen: false
    property bool wide: false
    signal choose()

    readonly property real sideInset: wide ? 14 : 12
    implicitWidth: words.implicitWidth + 2 * sideInset
    implicitHeight: words.implicitHeight + 14

    Accessible.role: Accessible.Button
    Accessible.name: words.text
    Accessible.selectable: true
    Accessible.selected: chosen
    Accessible.onPressAction: if (enabled) { fill.animated = false; choice.choose(); fill.animated = true }

    Rectangle {
        id: fill
        objectName: "capsule"
        property bool animated: true
        anchors.fill: parent
        radius: height / 2
        color: choice.chosen ? Theme.colors.cream : Theme.colors.surfaceRaised
        antialiasing: true
        Behavior on color { enabled: fill.animated; SpringMotion {} }
    }
    StyledText {
        id: words
        x: choice.sideInset
        y: 7
        textStyle: "textHeadline"
        text: qsTranslate("Corvane", choice.title)
        color: choice.chosen ? Theme.colors.onCream : Theme.colors.secondaryLabelToken
        Accessible.ignored: true
        Behavior on color { enabled: fill.animated; SpringMotion {} }
    }
    TapHandler {
        onTapped: (point) => { if (Components.inCapsule(point.position.x, point.position.y, choice.width, choice.height)) choice.choose() }
    }
}
