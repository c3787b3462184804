import QtQuick
import Corvane.Design
import Corvane.Navigation
import Corvane.Sidebar

// The studio's view, in its window: the onboarding screens over the whole window, otherwise the
// shell with the sidebar and the page of the current place, and over it the command palette
// while it is open. It is made as the display driver sets up, before the window it goes in
// (StudioWindow.qml), at the window's size, which the window then keeps it at.
Item {
    id: studio
    objectName: "studioView"

    property QtObject library
    property QtObject agents
    property QtObject producer
    // The sign-in service of the welcome screen.
    property QtObject auth
    property AppRouter router: Navigation.router
    readonly property bool onboarding: router.isOnboarding

    // The welcome and the sound check fill the window: the welcome with a new welcome model each
    // time, the sound check with its own screen and model each time. These and the pages below
    // come by URL (places/) as each is first shown, so that the window's start reads the modules
    // of the screen it shows alone. Each paints its own background (the welcome its base colour,
    // the sound check its window light), so none is drawn beneath them.
    Item {
        id: onboardingScreen
        objectName: "onboardingScreen"
        anchors.fill: parent
        visible: studio.onboarding
        // Route.Kind welcome is the first kind.
        readonly property bool welcoming: studio.router.placeKind === 0
        LazyPage {
            objectName: "onboarding"
            anchors.fill: parent
            active: studio.onboarding && onboardingScreen.welcoming
            visible: active
            file: "places/WelcomePlace.qml"
            given: ({auth: studio.auth, producer: studio.producer})
        }
        // The sound check's own screen, a new one (with its own model) each time it shows;
        // loaded by URL, since the record stage's module stands above the window's.
        Loader {
            objectName: "soundCheck"
            anchors.fill: parent
            active: studio.onboarding && !onboardingScreen.welcoming
            visible: active
            source: "qrc:/Corvane/Record/qml/soundcheck/SoundCheckScreen.qml"
            onLoaded: item.router = Qt.binding(() => studio.router)
        }
    }

    // The shell is made the first time the window leaves the onboarding screens, and kept: a start
    // on the welcome makes none of the sidebar and the pages.
    property bool shellMade: false
    onOnboardingChanged: if (!onboarding) shellMade = true
    Loader {
        anchors.fill: parent
        active: studio.shellMade
        sourceComponent: shell
    }
    Component {
        id: shell
        WindowShell {
            anchors.fill: parent
            visible: !studio.onboarding
            sidebar: Sidebar {
                id: sidebar
                objectName: "sidebar"
                height: parent ? parent.height : 0
                router: Navigation.router
                library: studio.library
                agents: studio.agents
            }
            page: Item {
                id: page
                objectName: "page"
                anchors.fill: parent
                // Home, with a new model each time it is shown.
                LazyPage {
                    objectName: "homePage"
                    anchors.fill: parent
                    active: studio.home
                    file: "places/HomePlace.qml"
                    given: ({library: studio.library})
                }
                // Every place but home, an episode's and the new-episode page: the settings page, the
                // brand kit and the posting plan. None while the onboarding screens show.
                LazyPage {
                    anchors.fill: parent
                    active: !studio.onboarding && studio.shownPackage === "" && !studio.newEpisode && !studio.home
                    file: "places/PlacePages.qml"
                    given: ({library: studio.library, agents: studio.agents})
                }
                // The new-episode page, with a new model each time it is shown.
                LazyPage {
                    objectName: "newEpisodePage"
                    anchors.fill: parent
                    active: studio.newEpisode
                    file: "places/NewEpisodePlace.qml"
                    given: ({library: studio.library, agents: studio.agents})
                }
                // The episode screen of the shown package, with a new model for each package; another
                // stage of the same package keeps the screen and its model.
                Repeater {
                    model: studio.shownPackages
                    delegate: LazyPage {
                        required property string modelData
                        anchors.fill: parent
                        file: "places/EpisodePlace.qml"
                        given: ({packageFolder: modelData, library: studio.library, producer: studio.producer})
                    }
                }
            }
        }
    }

    // Route.Kind home is the second kind, newEpisode the third.
    readonly property bool home: router.placeKind === 1
    readonly property bool newEpisode: router.placeKind === 2
    // The package of the episode the window shows, or none; Route.Kind episode is the eighth.
    readonly property string shownPackage: router.placeKind === 7 ? router.placePackage : ""
    property var shownPackages: []
    onShownPackageChanged: shownPackages = shownPackage === "" ? [] : [shownPackage]
    Component.onCompleted: {
        shownPackages = shownPackage === "" ? [] : [shownPackage]
        shellMade = !onboarding
    }

    // The palette layer: a fresh model at every opening, faded in and out on the palette's spring.
    LazyPage {
        id: paletteLayer
        objectName: "paletteLayer"
        anchors.fill: parent
        readonly property bool wanted: !studio.onboarding && studio.router.isPaletteOpen
        active: wanted || opacity > 0.01
        // While it fades out it takes no input: a click just after choosing goes to the page.
        enabled: wanted
        opacity: wanted ? 1 : 0
        Behavior on opacity { SpringMotion { response: 0.2; dampingFraction: 1 } }
        // Opened again while it fades: its field takes the focus once it takes input again.
        onEnabledChanged: if (enabled && item) item.restart()
        file: "places/PalettePlace.qml"
        given: ({producer: studio.producer})
    }

    // What "Check for Updates…" found, over every page; the window's own buttons stay above it.
    UpdateNotice {
        anchors.fill: parent
    }
}
