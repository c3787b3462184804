import QtQuick
import Corvane.Navigation
import Corvane.NewEpisode

// The new-episode page with a new model.
NewEpisodeScreen {
    id: place
    required property QtObject library
    required property QtObject agents
    page: NewEpisodePage {
        library: place.library
        agents: place.agents
        router: Navigation.router
        desk: Navigation.desk
    }
}
