import QtQuick
import Corvane.Design

// The welcome screen's right-hand card while the studio does not open yet: the step's heading,
// the explanation, the e-mail form, the model's outcome, local use with its one line, and the
// legal caption at the foot, on glass. A copy without a hosted service says so and offers local
// use alone. Its content is one 420-point column; the card is that column and its padding.
Item {
    id: card
    objectName: "signInCard"
    required property QtObject welcome
    property Item lightSpace: null
    readonly property bool hosted: welcome.hostedService
    readonly property real columnWidth: 420

    // The column, its 48-point sides and its 40-point top and foot.
    implicitWidth: columnWidth + 96
    implicitHeight: 80 + column.implicitHeight + 14 + legal.implicitHeight

    ViewGlass {
        anchors.fill: parent
        radius: 22
        lightSpace: card.lightSpace
    }
    Rectangle {
        anchors.fill: parent
        radius: 22
        color: "transparent"
        border.width: 0.5
        border.color: Theme.colors.glassStroke
        antialiasing: true
    }

    Enter {
        preset: "fadeUp"
        delay: 0.18
        anchors.fill: parent

        Item {
            anchors.fill: parent
            // The free height is shared by the space above the heading and the space above the
            // legal caption: the caption rests at the foot, the rest stands centred above it.
            readonly property real free: Math.max(0, height - 80 - column.implicitHeight - legal.implicitHeight - 14)
            Column {
                id: column
                objectName: "cardColumn"
                x: 48
                y: 40 + parent.free / 2
                width: Math.min(card.columnWidth, parent.width - 96)
                spacing: 14
                StyledText {
                    objectName: "heading"
                    width: parent.width
                    wrapMode: Text.Wrap
                    textStyle: "textLargeTitle"
                    color: Theme.colors.labelToken
                    text: card.welcome.heading
                }
                StyledText {
                    objectName: "explanation"
                    width: parent.width
                    wrapMode: Text.Wrap
                    textStyle: "textBody"
                    color: Theme.colors.secondaryLabelToken
                    text: card.hosted ? card.welcome.texts.explanation : card.welcome.texts.noHostedService
                }
                Item { visible: card.hosted; width: 1; height: 10 - parent.spacing }
                // The form only where a hosted service exists, by URL: a copy without one loads
                // none of Qt Quick's controls for it.
                Loader {
                    objectName: "emailFormSlot"
                    active: card.hosted
                    visible: active
                    width: parent.width
                    function load() {
                        if (active) setSource("EmailForm.qml", {welcome: card.welcome})
                    }
                    onActiveChanged: load()
                    Component.onCompleted: load()
                    onLoaded: item.welcome = Qt.binding(() => card.welcome)
                }
                StatusLine {
                    objectName: "failedLine"
                    visible: card.welcome.state === "failed"
                    width: parent.width
                    icon: "sf:exclamationmark.circle"
                    tint: Theme.colors.destructive
                    color: Theme.colors.destructiveSoft
                    message: visible ? card.welcome.stateText : ""
                }
                StatusLine {
                    objectName: "noticeLine"
                    visible: card.welcome.state === "notice"
                    width: parent.width
                    opacity: visible ? 1 : 0
                    Behavior on opacity { SpringMotion { response: 0.2; dampingFraction: 1 } }
                    icon: "sf:envelope"
                    tint: Theme.colors.accentToken
                    color: Theme.colors.accentSoft
                    message: visible ? card.welcome.stateText : ""
                }
                // Local use: under the form a hairline, the line and the button; without a
                // hosted service, the card's one way in.
                Rectangle {
                    visible: card.hosted
                    width: parent.width
                    height: 0.5
                    color: Theme.colors.separatorToken
                }
                StyledText {
                    objectName: "localLine"
                    width: parent.width
                    wrapMode: Text.Wrap
                    textStyle: card.hosted ? "textCallout" : "textBody"
                    color: Theme.colors.secondaryLabelToken
                    text: card.welcome.texts.localLine
                }
                ButtonView {
                    objectName: "useLocally"
                    title: card.welcome.texts.useLocally
                    icon: "sf:laptopcomputer"
                    style: card.hosted ? "secondary" : "primary"
                    size: card.hosted ? "regular" : "large"
                    onClicked: card.welcome.pressUseLocally()
                }
            }
            StyledText {
                id: legal
                objectName: "legal"
                x: 48
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 40
                width: Math.min(card.columnWidth, parent.width - 96)
                wrapMode: Text.Wrap
                textStyle: "textCaption"
                color: Theme.colors.tertiaryLabelToken
                text: card.welcome.texts.legal
            }
        }
    }
}
