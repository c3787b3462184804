import QtQuick
import QtQuick.Layouts
import Corvane.Design

// One finding: its number, outlet, year and kind, whether the plan cites it, its title and a short
// quote. Texts from the agent are shown as plain text. A click opens its source when it has one
// the studio may open.
Rectangle {
    id: card
    required property var finding
    signal open()
    implicitHeight: rows.implicitHeight + 28
    radius: 14
    color: finding.used ? Theme.colors.surfaceRaised : Theme.colors.surface
    Accessible.role: Accessible.Button
    Accessible.name: finding.number + ". " + finding.title + (finding.outlet !== "" ? ", " + finding.outlet : "")
    Accessible.onPressAction: if (card.finding.opens) card.open()

    ColumnLayout {
        id: rows
        x: 14
        y: 14
        width: card.width - 28
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Rectangle {
                width: 20
                height: 20
                radius: 10
                color: Theme.colors.accentSoft
                StyledText {
                    anchors.centerIn: parent
                    textStyle: "textCaption"
                    color: Theme.colors.accentToken
                    text: Number(card.finding.number).toLocaleString(Qt.locale(), "f", 0)
                }
            }
            // The outlet whole up to half the card, then elided, and its year. Sized by a measure
            // of its own in a plain row: given its room by the row layout, a short outlet came out
            // as "…".
            TextMetrics {
                id: outletWidth
                font: outlet.font
                text: card.finding.outlet
            }
            Row {
                spacing: 8
                StyledText {
                    id: outlet
                    width: Math.min(Math.ceil(outletWidth.advanceWidth) + 1, rows.width / 2)
                    textStyle: "textCaption"
                    color: Theme.colors.secondaryLabelToken
                    text: card.finding.outlet
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                }
                StyledText {
                    textStyle: "textCaption"
                    color: Theme.colors.tertiaryLabelToken
                    text: card.finding.year
                }
            }
            Item { Layout.fillWidth: true }
            Tag { label: card.finding.kind }
            IconView {
                visible: card.finding.used
                icon: "sf:checkmark.circle.fill"
                size: 13
                color: Theme.colors.success
            }
        }
        StyledText {
            Layout.fillWidth: true
            textStyle: "textHeadline"
            color: card.finding.used ? Theme.colors.labelToken : Theme.colors.secondaryLabelToken
            text: card.finding.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        StyledText {
            Layout.fillWidth: true
            textStyle: "textCallout"
            color: Theme.colors.secondaryLabelToken
            text: card.finding.quote
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: card.finding.opens ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (card.finding.opens) card.open()
    }
}
