import QtQuick
import Corvane.Navigation
import Corvane.Palette

// The command palette with a new model.
CommandPalette {
    id: place
    required property QtObject producer
    model: PaletteData {
        router: Navigation.router
        producer: place.producer
    }
}
