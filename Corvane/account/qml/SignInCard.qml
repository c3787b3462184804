import QtQuick
import Corvane.Design

// The welcome screen's right-hand card while nobody is signed in: the step's heading, the
// explanation, the e-mail form, the model's outcome and the legal caption at the foot, on glass.
Item {
    id: card
    objectName: "signInCard"
    required property QtObject welcome
    property Item lightSpace: null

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
                x: 48
                y: 40 + parent.free / 2
                width: parent.width - 96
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
                    width: Math.min(420, parent.width)
                    wrapMode: Text.Wrap
                    textStyle: "textBody"
                    color: Theme.colors.secondaryLabelToken
                    text: card.welcome.texts.explanation
                }
                Item { width: 1; height: 10 - parent.spacing }
                EmailForm {
                    welcome: card.welcome
                }
                StatusLine {
                    objectName: "failedLine"
                    visible: card.welcome.state === "failed"
                    icon: "sf:exclamationmark.circle"
                    tint: Theme.colors.destructive
                    color: Theme.colors.destructiveSoft
                    message: visible ? card.welcome.stateText : ""
                }
                StatusLine {
                    objectName: "noticeLine"
                    visible: card.welcome.state === "notice"
                    opacity: visible ? 1 : 0
                    Behavior on opacity { SpringMotion { response: 0.2; dampingFraction: 1 } }
                    icon: "sf:envelope"
                    tint: Theme.colors.accentToken
                    color: Theme.colors.accentSoft
                    message: visible ? card.welcome.stateText : ""
                }
            }
            StyledText {
                id: legal
                objectName: "legal"
                x: 48
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 40
                width: Math.min(420, parent.width - 96)
                wrapMode: Text.Wrap
                textStyle: "textCaption"
                color: Theme.colors.tertiaryLabelToken
                text: card.welcome.texts.legal
            }
        }
    }
}
