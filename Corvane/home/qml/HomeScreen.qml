import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Navigation
import Corvane.Home

// The studio's front page in its frame: its board once the library is read (HomeBoard: the
// greeting, the latest episodes, the posts going out beside what happened while the user was
// away, and the numbers; or the whole archive in their place). The first day, the library's
// failure and its loading fill the page instead.
PlaceFrame {
    id: screen
    objectName: "homeScreen"
    // The page's model, made by the window each time home is shown.
    property HomePage home
    readonly property var texts: home ? home.texts : ({})

    toolbar: [
        StyledText {
            objectName: "pageTitle"
            textStyle: "textTitle2"
            color: Theme.colors.labelToken
            text: screen.texts.studio || ""
        },
        Item { Layout.fillWidth: true }
    ]

    Spinner {
        anchors.centerIn: parent
        visible: screen.home && screen.home.page === 0
    }
    // The pages that say one thing in the middle keep it clear of the Producer panel lying over
    // the page's trailing edge.
    // Each made only while its page shows.
    Loader {
        anchors { fill: parent; rightMargin: screen.covered }
        active: screen.home !== null && screen.home.page === 1
        sourceComponent: HomeProblem {
            message: screen.home ? screen.home.failure : ""
        }
    }
    Loader {
        anchors { fill: parent; rightMargin: screen.covered }
        active: screen.home !== null && screen.home.page === 2
        sourceComponent: HomeFirstDay {
            texts: screen.texts
            problem: screen.home ? screen.home.problem : ""
            onStart: screen.home.newEpisode()
        }
    }
    // The board, loaded by its URL once the library is read: the page's start reads none of its
    // views, and the window's first frame, which comes while the library is read, makes none of
    // them.
    Loader {
        objectName: "homeBoardPart"
        anchors.fill: parent
        active: screen.home !== null && screen.home.page === 3
        function load() {
            if (active)
                setSource("HomeBoard.qml", {screen: screen})
            else
                source = ""
        }
        onActiveChanged: load()
        Component.onCompleted: load()
    }
}
