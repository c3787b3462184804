import QtQuick

// A page loaded by its URL while it is active, made anew with the properties given each time it
// becomes active. The window refers to its pages through these rather than by their types, so
// that its start resolves none of their views and reads none of their modules.
Loader {
    id: loader
    property url file
    property var given: ({})

    function load() {
        if (active)
            setSource(file, given)
        else
            source = ""
    }
    onActiveChanged: load()
    Component.onCompleted: load()
}
