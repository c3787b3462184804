import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Navigation

// The publish stage's page: the banners for scheduled posts and for an account that needs the
// user, then the page that scrolls: the head, the notes of a failed export and of the social
// problem, and where the episode goes (the podcast host, the social accounts, TikTok's audience,
// the episode video and the host files) beside the checks before release. Everything it shows
// is read from the model's views; it asks for the accounts when it appears and stops the video
// preview when it goes. `covered` is how much of the page's trailing edge the Producer panel lies
// over: the page lays out in what is left, the checks under the rest where that is narrow.
Item {
    id: screen
    objectName: "publishScreen"
    required property QtObject publish
    readonly property var texts: publish.texts
    readonly property var page: publish.page
    property real covered: 0
    readonly property real room: Math.max(0, width - covered)

    Component.onCompleted: publish.appear()
    Component.onDestruction: publish.disappear()

    Column {
        id: banners
        width: screen.room
        Enter {
            preset: "fromTop"
            width: parent.width
            height: visible ? scheduled.implicitHeight : 0
            visible: screen.page.scheduled
            PublishBanner {
                id: scheduled
                objectName: "scheduledBanner"
                width: parent.width
                icon: "sf:checkmark.circle.fill"
                iconSize: 13
                tone: "success"
                text: screen.page.scheduledText
                action: screen.texts.openPostingPlan
                actionIcon: "sf:arrow.right"
                actionStyle: "primary"
                onAct: screen.publish.openPostingPlan()
            }
        }
        Enter {
            preset: "fromTop"
            width: parent.width
            height: visible ? attention.implicitHeight : 0
            visible: screen.page.attention !== ""
            PublishBanner {
                id: attention
                objectName: "attentionBanner"
                width: parent.width
                icon: "sf:exclamationmark.triangle.fill"
                iconSize: 12
                tone: "warning"
                text: screen.page.attention
                action: screen.texts.openSettings
                actionStyle: "secondary"
                onAct: screen.publish.openSettings()
            }
        }
    }

    // A mouse drag moves the page as a flick does; the wheel scrolls it. Where the page runs on
    // past the window a scroll bar says so.
    Flickable {
        id: scroll
        objectName: "publishScroll"
        y: banners.height
        width: parent.width
        height: parent.height - banners.height
        clip: true
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: scroll.contentHeight > scroll.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

        Column {
            id: column
            x: 28
            width: Math.max(0, screen.room - 56)
            readonly property bool stacked: width - 270 - 18 < 440
            topPadding: 24
            bottomPadding: 24
            spacing: 22

            PublishHead {
                width: column.width
                publish: screen.publish
            }
            Enter {
                preset: "fromTop"
                width: column.width
                height: visible ? failure.implicitHeight : 0
                visible: screen.page.failure !== ""
                ProblemNote {
                    id: failure
                    objectName: "exportFailure"
                    width: parent.width
                    message: screen.page.failure
                }
            }
            ProblemNote {
                objectName: "socialProblem"
                width: column.width
                visible: screen.page.socialProblem !== ""
                message: screen.page.socialProblem
            }
            Grid {
                width: column.width
                columns: column.stacked ? 1 : 2
                columnSpacing: 18
                rowSpacing: 22
                Column {
                    id: destinations
                    width: column.stacked ? column.width : column.width - 270 - 18
                    spacing: 8
                    StyledText {
                        textStyle: "textMicro"
                        color: Theme.colors.tertiaryLabelToken
                        text: screen.texts.whereItGoes
                    }
                    DestinationRow {
                        objectName: "hostRow"
                        width: destinations.width
                        name: screen.texts.podcastHost
                        icon: "sf:dot.radiowaves.left.and.right"
                        detail: screen.publish ? screen.publish.hostFiles.hostDetail || "" : ""
                        status: screen.texts.handOff
                        ready: false
                        onOpen: screen.publish.pressFolder()
                    }
                    Repeater {
                        model: screen.publish.destinations
                        delegate: DestinationRow {
                            required property var modelData
                            objectName: "account " + modelData.name
                            width: destinations.width
                            name: modelData.name
                            icon: modelData.icon
                            detail: modelData.detail
                            status: modelData.status
                            ready: modelData.ready
                            onOpen: screen.publish.pressAccount(modelData.id)
                        }
                    }
                    // Social posts go out through the hosted posting service.
                    NeedsAccount {
                        width: Math.min(implicitWidth, destinations.width)
                        what: screen.texts.postsNeedAccount || ""
                    }
                    AudienceBar {
                        width: destinations.width
                        publish: screen.publish
                        visible: screen.publish.audience.shown
                    }
                    EpisodeVideoCard {
                        width: destinations.width
                        publish: screen.publish
                    }
                    HostFilesCard {
                        width: destinations.width
                        publish: screen.publish
                    }
                }
                ReleaseChecks {
                    width: column.stacked ? column.width : 270
                    publish: screen.publish
                }
            }
        }
    }
}
