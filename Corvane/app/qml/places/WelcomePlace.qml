import QtQuick
import Corvane.Navigation
import Corvane.Account

// The welcome screen with a new model.
WelcomeScreen {
    id: place
    // The sign-in service, none where the backend client has none.
    required property QtObject auth
    welcome: WelcomeData {
        auth: place.auth
        session: Navigation.router.session
    }
    router: Navigation.router
}
