import QtQuick
import QtQuick.Layouts
import Corvane.Design

// The two notice cards below the queue: approved posts go out through the posting service, and
// TikTok's rule that each post's audience is chosen by the user, with the audience chips of
// every TikTok post while the plan is not approved.
RowLayout {
    id: rules
    objectName: "postingPlanRules"
    required property QtObject plan
    readonly property var texts: plan.texts
    spacing: 14

    component Card: Rectangle {
        default property alias content: inside.data
        property alias gap: inside.spacing
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignTop
        implicitHeight: inside.implicitHeight + 32
        radius: 20
        antialiasing: true
        color: Theme.colors.surface
        Column {
            id: inside
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 6
        }
    }
    component Heading: Row {
        property string icon
        property color tint
        property string title
        spacing: 8
        IconView {
            anchors.verticalCenter: parent.verticalCenter
            width: 13; height: 13
            icon: parent.icon
            size: 13
            color: parent.tint
            Accessible.ignored: true
        }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textHeadline"
            color: Theme.colors.labelToken
            text: parent.title
        }
    }

    Card {
        objectName: "serviceCard"
        Heading {
            icon: "sf:cloud"
            tint: Theme.colors.accentToken
            title: rules.texts.serviceTitle
        }
        StyledText {
            width: parent.width
            textStyle: "textCallout"
            color: Theme.colors.tertiaryLabelToken
            wrapMode: Text.WordWrap
            text: rules.texts.serviceText
        }
    }
    Card {
        objectName: "tiktokCard"
        gap: 8
        Heading {
            icon: "sf:hand.raised"
            tint: Theme.colors.warning
            title: rules.texts.tiktokTitle
        }
        StyledText {
            width: parent.width
            textStyle: "textCallout"
            color: Theme.colors.tertiaryLabelToken
            wrapMode: Text.WordWrap
            text: rules.texts.tiktokText
        }
        Column {
            visible: !rules.plan.saved && rules.plan.tiktokRows.length > 0
            topPadding: 2
            spacing: 6
            Repeater {
                model: rules.plan.tiktokRows
                delegate: Row {
                    required property var modelData
                    spacing: 6
                    StyledText {
                        width: 48
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: "textCaption"
                        color: Theme.colors.secondaryLabelToken
                        text: modelData.dayLabel
                    }
                    AudienceChips {
                        plan: rules.plan
                        postId: modelData.id
                        dayLabel: modelData.dayLabel
                        audience: modelData.audience
                    }
                }
            }
        }
    }
}
