import QtQuick
import Corvane.Navigation
import Corvane.Home

// Home with a new model.
HomeScreen {
    id: place
    required property QtObject library
    home: HomePage {
        library: place.library
        router: Navigation.router
    }
}
