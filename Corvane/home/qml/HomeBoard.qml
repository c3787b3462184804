import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Corvane.Home

// The home page's board once the library is read: the greeting with where the current episode
// stands and the ways to start, then the latest episodes, the posts going out beside what
// happened while the user was away, and the numbers; or the whole archive in their place.
// HomeScreen loads it by its URL as the page becomes ready, so that the home's start (whose first
// frame shows the spinner while the library is read) reads none of these views.
Flickable {
    id: board
    objectName: "homeBoard"
    // The page it is on, whose model and texts it shows.
    required property Item screen

    // A part of the board made only while it shows, and made at once (asynchronous creation
    // gets no turn on a loaded machine, and its cards would never come).
    component ShownPart: Loader {
        Layout.fillWidth: true
        Layout.preferredHeight: item ? item.implicitHeight : 0
        visible: active
    }
    // How many of the overview's later parts are made: one more after each frame the window
    // shows, so the first frame holds only the header and the latest episodes. Stepped by the
    // frames and, should none come, by a timer, never by asynchronous creation: they always come.
    readonly property int overviewParts: 2
    property int overviewMade: 0
    function makeOverviewPart() {
        if (overview.active && overviewMade < overviewParts) overviewMade += 1
    }
    Connections {
        target: board.Window.window
        enabled: overview.active && board.overviewMade < board.overviewParts
        function onFrameSwapped() { board.makeOverviewPart() }
    }
    Timer {
        interval: 100
        repeat: true
        running: overview.active && board.overviewMade < board.overviewParts
        onTriggered: board.makeOverviewPart()
    }
    contentHeight: column.implicitHeight + 56
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    // Where the page runs on past the window a scroll bar says so, clear of a Producer panel
    // lying over the trailing edge.
    ScrollBar.vertical: ScrollBar {
        anchors { top: parent.top; right: parent.right; bottom: parent.bottom; rightMargin: screen.covered }
        policy: board.contentHeight > board.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    ColumnLayout {
        id: column
        x: 32
        y: 28
        // The board lays out in the width the Producer panel lying over its trailing edge leaves.
        width: board.width - 64 - screen.covered
        spacing: 28

        RowLayout {
            id: header
            Layout.fillWidth: true
            spacing: 10
            // The greeting and the status line read as one; a click opens the episode the
            // line is about at its stage.
            ColumnLayout {
                objectName: "homeHeader"
                Layout.fillWidth: true
                spacing: 4
                Accessible.role: Accessible.Button
                Accessible.name: screen.home ? screen.home.greeting + ". " + statusLine.text : ""
                Accessible.onPressAction: screen.home.openCurrent()
                TapHandler { onTapped: screen.home.openCurrent() }
                StyledText {
                    objectName: "greeting"
                    Accessible.ignored: true
                    textStyle: "textLargeTitle"
                    color: Theme.colors.labelToken
                    text: screen.home ? screen.home.greeting : ""
                }
                StyledText {
                    id: statusLine
                    objectName: "statusLine"
                    Accessible.ignored: true
                    Layout.fillWidth: true
                    textStyle: "textBodyLarge"
                    wrapMode: Text.WordWrap
                    color: screen.home && screen.home.problem !== "" ? Theme.colors.destructive
                                                                       : Theme.colors.secondaryLabelToken
                    text: !screen.home ? "" : screen.home.problem !== "" ? screen.home.problem : screen.home.status
                }
            }
            ButtonView {
                objectName: "recordButton"
                title: screen.texts.record || ""
                icon: "sf:record.circle"
                style: "secondary"
                size: "regular"
                onClicked: screen.home.record()
            }
            ButtonView {
                objectName: "newEpisodeButton"
                title: screen.texts.newEpisode || ""
                icon: "sf:plus"
                style: "primary"
                size: "regular"
                onClicked: screen.home.newEpisode()
            }
        }

        // Made only while it shows: the overview opens without the archive's rows. The
        // archive comes in the frame it is asked for (its rows are made only in sight).
        ShownPart {
            objectName: "homeArchivePart"
            active: screen.home !== null && screen.home.showAll
            sourceComponent: HomeArchive {
                home: screen.home
                // The rest of the page below the header; a page too small scrolls as a whole.
                most: Math.max(320, board.height - column.y - header.height - column.spacing - 28)
            }
        }
        // The overview's cards, made only while they show: the latest episodes in the first
        // frame, the posts beside what happened and the numbers in the frames after it.
        ShownPart {
            id: overview
            objectName: "homeOverview"
            active: screen.home !== null && !screen.home.showAll
            sourceComponent: ColumnLayout {
                spacing: 28
                HomeLatest {
                    Layout.fillWidth: true
                    texts: screen.texts
                    cards: screen.home ? screen.home.latest : []
                    allEpisodes: screen.home ? screen.home.allEpisodes : ""
                    onOpen: (index) => screen.home.openLatest(index)
                    onShowAll: screen.home.showArchive()
                }
                ShownPart {
                    objectName: "homeOverviewMiddle"
                    active: board.overviewMade >= 1
                    // Side by side, or one above the other where the width left is narrow.
                    sourceComponent: GridLayout {
                        id: middle
                        columns: width >= 640 ? 2 : 1
                        columnSpacing: 16
                        rowSpacing: 16
                        HomeScheduled {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            texts: screen.texts
                            posts: screen.home ? screen.home.posts : []
                            onOpenPlan: screen.home.openPlan()
                        }
                        HomeAway {
                            Layout.fillWidth: middle.columns === 1
                            Layout.preferredWidth: 320
                            Layout.alignment: Qt.AlignTop
                            visible: screen.home && screen.home.away.length > 0
                            title: screen.texts.away || ""
                            lines: screen.home ? screen.home.away : []
                            onOpen: (index) => screen.home.go(index)
                        }
                    }
                }
                ShownPart {
                    objectName: "homeOverviewNumbers"
                    active: board.overviewMade >= 2
                    sourceComponent: HomeNumbers {
                        tiles: screen.home ? screen.home.tiles : []
                    }
                }
            }
        }
    }
}
