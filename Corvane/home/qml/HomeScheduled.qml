import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Shows

// "Going out this week": the posts scheduled to go out, or the invitation to approve a posting
// plan. Both buttons open the posting plan; the rows take no clicks.
Rectangle {
    id: scheduled
    objectName: "homeScheduled"
    property var texts: ({})
    // The posts as the home page gives them: id, day, date, title, palette, icon, platform, tag, tone.
    property var posts: []
    signal openPlan()

    implicitHeight: column.implicitHeight + 36
    radius: 20
    antialiasing: true
    color: Theme.colors.surface

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 18 }
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            StyledText {
                Layout.fillWidth: true
                textStyle: "textTitle2"
                color: Theme.colors.labelToken
                text: scheduled.texts.goingOut || ""
            }
            ButtonView {
                objectName: "postingPlanButton"
                title: scheduled.texts.postingPlan || ""
                icon: "sf:arrow.right"
                style: "ghost"
                size: "small"
                onClicked: scheduled.openPlan()
            }
        }
        StyledText {
            objectName: "approvePlanText"
            Layout.fillWidth: true
            visible: scheduled.posts.length === 0
            textStyle: "textBody"
            color: Theme.colors.secondaryLabelToken
            wrapMode: Text.WordWrap
            text: scheduled.texts.approvePlan || ""
        }
        ButtonView {
            objectName: "openPostingPlan"
            visible: scheduled.posts.length === 0
            title: scheduled.texts.openPostingPlan || ""
            icon: "sf:calendar"
            style: "secondary"
            size: "small"
            onClicked: scheduled.openPlan()
        }
        Repeater {
            model: scheduled.posts
            delegate: RowLayout {
                id: post
                objectName: "postRow"
                required property var modelData
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    Layout.preferredWidth: 48
                    Layout.maximumWidth: 48
                    spacing: 0
                    StyledText {
                        textStyle: "textHeadline"
                        color: Theme.colors.labelToken
                        text: post.modelData.day
                    }
                    StyledText {
                        textStyle: "textCaption"
                        color: Theme.colors.tertiaryLabelToken
                        text: post.modelData.date
                    }
                }
                ShowCover {
                    size: 36
                    title: ""
                    show: ""
                    number: ""
                    palette: post.modelData.palette
                    font: 0
                    rounded: true
                    bars: []
                    Accessible.ignored: true
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    StyledText {
                        objectName: "postTitle"
                        Layout.fillWidth: true
                        textStyle: "textBody"
                        color: Theme.colors.labelToken
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        text: post.modelData.title
                    }
                    RowLayout {
                        spacing: 5
                        IconView {
                            Layout.preferredWidth: 10
                            Layout.preferredHeight: 10
                            icon: post.modelData.icon
                            size: 10
                            color: Theme.colors.tertiaryLabelToken
                            Accessible.ignored: true
                        }
                        StyledText {
                            objectName: "postPlatform"
                            textStyle: "textCaption"
                            color: Theme.colors.tertiaryLabelToken
                            text: post.modelData.platform
                        }
                    }
                }
                Tag {
                    objectName: "postTag"
                    label: post.modelData.tag
                    tone: post.modelData.tone
                }
            }
        }
    }
}
