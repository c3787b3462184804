import QtQuick
import QtQuick.Window
import Corvane.Design
import Corvane.Navigation
import Corvane.Sidebar
import Corvane.Account
import Corvane.Settings

// The studio's one window: the sidebar and the page of the current place.
Window {
    id: studio
    objectName: "studio"
    title: "Corvane"
    minimumWidth: 1180
    minimumHeight: 700
    visible: true
    color: Theme.colors.bg

    property QtObject library
    property QtObject agents

    // Before the studio: the welcome over the whole window, with a new welcome model each time.
    readonly property bool welcoming: Navigation.router.isOnboarding && Navigation.router.placeKind === 0
    Loader {
        objectName: "onboarding"
        anchors.fill: parent
        active: studio.welcoming
        visible: active
        sourceComponent: WelcomeScreen {
            welcome: WelcomeData { auth: Account.auth }
            router: Navigation.router
        }
    }

    Sidebar {
        id: sidebar
        visible: !studio.welcoming
        objectName: "sidebar"
        router: Navigation.router
        library: studio.library
        agents: studio.agents
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; margins: 8 }
    }

    Item {
        id: page
        objectName: "page"
        visible: !studio.welcoming
        anchors { left: sidebar.right; right: parent.right; top: parent.top; bottom: parent.bottom }

        PlacePage {
            anchors { fill: parent; margins: 8 }
            // The settings page, with a new model each time it is shown.
            Loader {
                anchors.fill: parent
                active: Navigation.router.placeKind === 5
                sourceComponent: SettingsScreen {
                    settings: SettingsData {
                        agents: studio.agents
                        session: Navigation.router.session
                        router: Navigation.router
                    }
                }
            }
        }
    }
}
