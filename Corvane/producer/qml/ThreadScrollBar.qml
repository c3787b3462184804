import QtQuick
import QtQuick.Controls

// The thread's scroll bar while the thread runs on past the panel, tied to the thread as its
// own. ProducerView loads it by its URL only then, so that the panel, in the window's first
// frame, reads none of Qt Quick's controls.
ScrollBar {
    id: bar
    required property Flickable flickable
    policy: ScrollBar.AlwaysOn
    Component.onCompleted: {
        parent = flickable
        flickable.ScrollBar.vertical = bar
    }
    Component.onDestruction: if (flickable && flickable.ScrollBar.vertical === bar) flickable.ScrollBar.vertical = null
}
