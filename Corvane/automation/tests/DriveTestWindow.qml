import QtQuick
import QtQuick.Controls

Window {
    width: 800
    height: 600
    visible: true
    title: "Drive test"
    property int first: 0
    property int second: 0
    property int undos: 0
    property int escapes: 0
    property int picks: 0

    Shortcut { sequence: "Ctrl+Z"; onActivated: undos += 1 }

    Item {
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: escapes += 1

        Column {
            x: 20; y: 20
            spacing: 10
            Button { text: "Play"; onClicked: first += 1 }
            Button { text: "Play"; onClicked: second += 1 }
            Button { objectName: "counts"; text: "Counts " + first + " " + second + " " + undos + " " + escapes + " " + picks }
            TextField { objectName: "title"; width: 240; Accessible.name: "Title"; placeholderText: "Title" }
            CheckBox { text: "Loop" }
            TextField { width: 240; readOnly: true; text: "Fixed"; Accessible.name: "Fixed" }
            Button { text: "Open menu"; onClicked: menu.open() }
            Button { text: "Open note"; onClicked: { menu.open(); note.open() } }
            // Controls that are not shown: hidden, faded out, clipped away, none of their own size.
            Button { text: "Hidden"; visible: false }
            Button { text: "Faded"; opacity: 0 }
            Item {
                width: 100; height: 20
                clip: true
                Button { y: 40; text: "Clipped" }
            }
            Item {
                width: 100; height: 0
                Item { visible: false; Button { text: "Nested" } }
            }
            // Texts a person reads, one of them faded out, one cut off by its width.
            Text { text: "Words to read" }
            Text { text: "Faded words"; opacity: 0 }
            Text { width: 40; elide: Text.ElideRight; text: "Words far too long for the room" }
        }
        // Texts cut and whole: words wrapped onto lines, words cut after two lines and words running
        // on past the item that clips them.
        Column {
            x: 200; y: 440
            spacing: 6
            Text { width: 90; wrapMode: Text.WordWrap; elide: Text.ElideRight; text: "Wraps onto lines of its own" }
            Text {
                width: 90; wrapMode: Text.WordWrap; maximumLineCount: 2; elide: Text.ElideRight
                text: "Cut after two lines of words that go on and on"
            }
            Item { width: 60; height: 20; clip: true; Text { text: "Runs past its clip" } }
        }
        // Two texts laid over one another; the menu below opens over the page's buttons, as it should.
        Text { x: 400; y: 400; text: "Words laid over" }
        Text { x: 440; y: 406; text: "words beneath" }
        Popup {
            id: menu
            x: 40; y: 20
            closePolicy: Popup.CloseOnEscape
            contentItem: Column {
                Item {
                    width: 120; height: 24
                    Accessible.role: Accessible.MenuItem
                    Accessible.name: "Pick"
                    Accessible.onPressAction: { picks += 1; menu.close(); note.close() }
                }
            }
        }
        // A second popup, shown with the menu and laid over it.
        Popup {
            id: note
            x: 60; y: 24
            closePolicy: Popup.CloseOnEscape
            contentItem: Text { text: "A note over the menu" }
        }
        Rectangle {
            x: 400; y: 40
            width: 360; height: 300
            color: "#223"
            Button {
                id: knob
                text: "Knob"
                x: 20; y: 20
                MouseArea {
                    anchors.fill: parent
                    drag.target: knob
                    drag.threshold: 0
                }
            }
        }
    }
}
