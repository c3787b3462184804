import QtQuick
import Corvane.Design

// The application's one button: a capsule with an optional icon and a one-line title, in one of
// six styles ("primary", "secondary", "ghost", "accent", "record", "destructive") and three
// sizes ("small", "regular", "large"). `rootWidth` is the width rule: "hug" (or nothing),
// "fill", a fixed width, or {min, ideal, max}; `offeredWidth` is what a container offers.
// No hover, pressed or focused look; a screen that disables it dims it. It reads as one
// element, its title (the icon is never read on its own).
Item {
    id: button
    property string title
    property string icon
    property string style: "primary"
    property string size: "regular"
    property var rootWidth
    property real offeredWidth: -1
    signal clicked()

    readonly property var metrics: Components.buttonMetrics(size)
    readonly property var look: Components.buttonColors(style)
    readonly property color contentColor: Theme.colors[look.content]
    readonly property string shownTitle: qsTranslate("Corvane", title)

    implicitHeight: metrics.height
    implicitWidth: Components.buttonWidth(rootWidth, size, icon !== "", measure.advanceWidth, offeredWidth)

    Accessible.role: Accessible.Button
    Accessible.name: shownTitle
    Accessible.onPressAction: if (enabled) button.clicked()

    TextMetrics {
        id: measure
        font: TypeScale.font(button.metrics.titleStyle)
        text: button.shownTitle
    }

    Rectangle {
        objectName: "capsule"
        anchors.fill: parent
        radius: height / 2
        color: Theme.colors[button.look.fill]
        border.width: button.look.borderWidth
        border.color: Theme.colors[button.look.border]
        antialiasing: true
    }

    // The title gets what the insets and the icon leave of the frame, cut on one line.
    readonly property real iconRoom: icon !== "" ? metrics.iconSize + metrics.gap : 0
    readonly property real titleRoom: Math.max(0, width - 2 * metrics.inset - iconRoom)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: button.icon !== "" ? button.metrics.gap : 0
        IconView {
            id: glyph
            visible: button.icon !== ""
            width: visible ? button.metrics.iconSize : 0
            anchors.verticalCenter: parent.verticalCenter
            icon: button.icon
            size: button.metrics.iconSize
            weight: Font.DemiBold
            color: button.contentColor
            Accessible.ignored: true
        }
        StyledText {
            objectName: "title"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: button.metrics.titleStyle
            text: button.shownTitle
            color: button.contentColor
            maximumLineCount: 1
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            width: Math.min(Math.ceil(measure.advanceWidth), button.titleRoom)
            Accessible.ignored: true
        }
    }

    // The whole frame takes clicks, corners outside the capsule included.
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: button.clicked()
    }
}
