import QtQuick
import Corvane.Design
import Corvane.Navigation

// The publish stage's page: the banners for scheduled posts and for an account that needs the
// user, then the page that scrolls: the head, the notes of a failed export and of the social
// problem, and where the episode goes (the podcast host, the social accounts, TikTok's audience,
// the episode video and the host files) beside the checks before release. Everything it shows
// is read from the model's views; it asks for the accounts when it appears and stops the video
// preview when it goes.
Item {
    id: screen
    objectName: "publishScreen"
    required property QtObject publish
    readonly property var texts: publish.texts
    readonly property var page: publish.page

    Component.onCompleted: publish.appear()
    Component.onDestruction: publish.disappear()

    Column {
        id: banners
        width: parent.width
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

    // A mouse drag moves the page as a flick does; the wheel scrolls it. No scroll bar shows.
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

        Column {
            id: column
            x: 28
            width: scroll.width - 56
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
            Row {
                width: column.width
                spacing: 18
                Column {
                    id: destinations
                    width: column.width - 270 - 18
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
                        detail: screen.texts.podcastHostDetail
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
                    width: 270
                    publish: screen.publish
                }
            }
        }
    }
}
