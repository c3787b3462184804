import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Design
import Corvane.Navigation

// The posting plan page inside the place's frame (whose toolbar names it): the latest episode's
// three weeks of posts, the rhythm chips that rebuild them, the queue, the notice cards with
// TikTok's audience chips, and approving or pausing the plan. Everything it shows is read from
// its model, made anew each time the page is shown; it asks the model to load the stored plan
// when it appears. The approval and what went wrong with it stand below the scrolled page, always
// in view.
Item {
    id: screen
    objectName: "postingPlanScreen"
    required property QtObject plan
    readonly property var texts: plan.texts

    Component.onCompleted: plan.appear()

    ScrollView {
        id: scroll
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: actions.top }
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        Column {
            id: column
            x: 32
            y: 28
            width: scroll.availableWidth - 64
            spacing: 22
            bottomPadding: 28

            RowLayout {
                width: parent.width
                spacing: 10
                Column {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 4
                    StyledText {
                        textStyle: "textLargeTitle"
                        color: Theme.colors.labelToken
                        text: screen.texts.title
                    }
                    StyledText {
                        objectName: "postingPlanLine"
                        width: parent.width
                        textStyle: "textBodyLarge"
                        color: Theme.colors.secondaryLabelToken
                        wrapMode: Text.WordWrap
                        text: screen.plan.line
                    }
                }
                Tag {
                    objectName: "approvedTag"
                    Layout.alignment: Qt.AlignTop
                    visible: screen.plan.saved
                    label: screen.plan.approvedTag
                    icon: "sf:checkmark.circle.fill"
                    tone: "success"
                }
            }

            WrapStack {
                objectName: "rhythm"
                width: parent.width
                spacing: 8
                lineSpacing: 8
                Repeater {
                    model: screen.texts.cadences
                    delegate: PlanChip {
                        required property string modelData
                        required property int index
                        objectName: "cadence " + modelData
                        label: modelData
                        textStyle: "textHeadline"
                        padV: 7
                        padH: 14
                        selected: screen.plan.cadence === index
                        onClicked: screen.plan.cadence = index
                    }
                }
                StyledText {
                    leftPadding: 8
                    height: 34
                    verticalAlignment: Text.AlignVCenter
                    textStyle: "textCallout"
                    color: Theme.colors.tertiaryLabelToken
                    text: screen.texts.rhythm
                }
                Repeater {
                    model: screen.texts.hours
                    delegate: PlanChip {
                        required property string modelData
                        required property int index
                        objectName: "hour " + modelData
                        label: modelData
                        padV: 5
                        padH: 10
                        selected: screen.plan.hour === index
                        selectedFill: Theme.colors.fillSelected
                        selectedText: Theme.colors.labelToken
                        fill: Theme.colors.fillSubtle
                        onClicked: screen.plan.hour = index
                    }
                }
            }

            PostingPlanQueue {
                width: parent.width
                plan: screen.plan
            }

            PostingPlanRules {
                width: parent.width
                plan: screen.plan
            }
        }
    }

    Rectangle {
        id: actions
        objectName: "postingPlanActions"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: footer.implicitHeight + 28
        color: "transparent"
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.colors.separatorToken
        }
        Column {
            id: footer
            x: 32
            y: 14
            width: parent.width - 64
            spacing: 10
            ProblemNote {
                visible: screen.plan.problem !== ""
                width: Math.min(implicitWidth, parent.width)
                message: screen.plan.problem
            }
            Row {
                spacing: 12
                // Signed out nothing can be stored: the place says so, with its sign-in, in place
                // of the approve button and its hint.
                NeedsAccount {
                    objectName: "approveNeedsAccount"
                    width: Math.min(implicitWidth, footer.width)
                    anchors.verticalCenter: parent.verticalCenter
                    what: screen.texts.approveNeedsAccount || ""
                }
                ButtonView {
                    objectName: "approvePlan"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: screen.plan.signedIn && !screen.plan.saved
                    title: screen.plan.saving ? screen.texts.scheduling : screen.texts.approve
                    icon: "sf:checkmark"
                    style: "primary"
                    size: "large"
                    enabled: screen.plan.canApprove
                    opacity: screen.plan.saving ? 0.6 : enabled ? 1 : 0.4
                    onClicked: screen.plan.pressApprove()
                }
                StyledText {
                    objectName: "pickHint"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: screen.plan.signedIn && !screen.plan.saved && !screen.plan.allTikTokChosen
                    textStyle: "textCaption"
                    color: Theme.colors.tertiaryLabelToken
                    text: screen.texts.pickHint
                }
                ButtonView {
                    objectName: "pausePlan"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: screen.plan.saved
                    title: screen.texts.pause
                    icon: "sf:pause.fill"
                    style: "secondary"
                    size: "regular"
                    enabled: !screen.plan.saving && screen.plan.signedIn
                    opacity: enabled ? 1 : 0.6
                    onClicked: screen.plan.pressPause()
                }
            }
        }
    }
}
