import QtQuick
import QtQuick.Window
import Corvane.Design
import Corvane.Account
import Corvane.Settings

// The welcome screen over the whole window, or the settings page in a page's panel, over the
// models a test gives.
Window {
    id: host
    objectName: "host"
    width: 1280
    height: 800
    visible: true
    color: Theme.colors.bg

    property QtObject welcome
    property QtObject router
    property QtObject settings
    property string shown: "welcome"

    WelcomeScreen {
        visible: host.shown === "welcome"
        anchors.fill: parent
        welcome: host.welcome
        router: host.router
    }

    Loader {
        active: host.shown === "settings"
        anchors { fill: parent; margins: 16; leftMargin: 260 }
        sourceComponent: Rectangle {
            radius: 22
            color: Theme.colors.surface
            clip: true
            SettingsScreen {
                anchors.fill: parent
                settings: host.settings
            }
        }
    }
}
