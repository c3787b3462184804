import QtQuick
import Corvane.Navigation
import Corvane.Settings
import Corvane.BrandKit
import Corvane.Publish

// Every place but home, an episode's and the new-episode page: the settings page, the brand kit
// and the posting plan, each with a new model each time it is shown. They lay out in the width the
// Producer panel lying over the frame's trailing edge leaves.
PlacePage {
    id: placePage
    required property QtObject library
    required property QtObject agents
    readonly property AppRouter router: Navigation.router

    Loader {
        objectName: "settingsPage"
        anchors.fill: parent
        anchors.rightMargin: placePage.covered
        active: placePage.router.placeKind === 5
        sourceComponent: SettingsScreen {
            settings: SettingsData {
                agents: placePage.agents
                session: placePage.router.session
                router: placePage.router
            }
        }
    }
    Loader {
        objectName: "brandKitPage"
        anchors.fill: parent
        anchors.rightMargin: placePage.covered
        active: placePage.router.placeKind === 4
        sourceComponent: BrandKitScreen {
            kit: BrandKitPage {
                library: placePage.library
            }
        }
    }
    Loader {
        objectName: "postingPlanPage"
        anchors.fill: parent
        anchors.rightMargin: placePage.covered
        active: placePage.router.placeKind === 3
        sourceComponent: PostingPlanScreen {
            plan: PostingPlanData {
                library: placePage.library
                router: placePage.router
            }
        }
    }
}
