import QtQuick
import Corvane.Navigation
import Corvane.EpisodeScreen

// The episode screen of one package with a new model, at the router's stage.
EpisodeScreen {
    id: place
    required property string packageFolder
    required property QtObject library
    required property QtObject producer
    episodeData: EpisodeData {
        folder: place.packageFolder
        stage: Navigation.router.placeStage
        library: place.library
        desk: Navigation.desk
        router: Navigation.router
        producer: place.producer
    }
}
