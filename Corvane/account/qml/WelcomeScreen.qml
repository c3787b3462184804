import QtQuick
import Corvane.Design
import Corvane.Shows

// The full-window screen before the studio: the introduction on the left and, on the right, the
// sign-in card until the studio opens (someone signed in, or local use chosen), then the card
// that makes the first show. Where the library folder can't be opened, a card saying so and
// offering another folder comes first, in place of both: no show is set up that could not be
// kept. It navigates nowhere: the card follows the router's session and the library folder. The
// sign-in card keeps its own size, centred in the right-hand side.
Item {
    id: screen
    objectName: "welcomeScreen"
    required property QtObject welcome
    required property QtObject router
    // The Producer's model, for the show card's line on its brain.
    property QtObject producer
    readonly property bool opens: router && router.session ? router.session.opensStudio : false
    readonly property LibraryFolderData folder: LibraryFolderData { router: screen.router }

    Rectangle {
        id: light
        anchors.fill: parent
        color: Theme.colors.bg
    }

    Item { id: strip; width: parent.width; height: 44 }

    Row {
        id: row
        x: 8
        y: strip.height + 8
        width: parent.width - 16
        height: parent.height - strip.height - 16
        spacing: 8
        readonly property real introWidth: Math.max(520, Math.min(700, (width - spacing) / 2))

        WelcomeIntro {
            objectName: "welcomeIntro"
            width: row.introWidth
            height: row.height
            texts: screen.welcome.texts
        }
        // The show card and the folder's card come by URL as each is first shown, so that the
        // welcome's start reads neither (nor the controls and the file chooser they use).
        Loader {
            objectName: "welcomeCard"
            width: row.width - row.introWidth - row.spacing
            height: row.height
            readonly property string kind: screen.folder.unavailable ? "folder" : screen.opens ? "show" : "signIn"
            function show() {
                if (kind === "folder")
                    setSource("qrc:/Corvane/Shows/qml/LibraryFolderCard.qml", {model: screen.folder})
                else if (kind === "show")
                    setSource("qrc:/Corvane/Shows/qml/ShowChoice.qml", {router: screen.router, producer: screen.producer})
                else
                    sourceComponent = signIn
            }
            onKindChanged: show()
            Component.onCompleted: show()
            // The show card follows the screen's router and Producer as a declared card would.
            onLoaded: if (kind === "show") {
                item.router = Qt.binding(() => screen.router)
                item.producer = Qt.binding(() => screen.producer)
            }
        }
    }

    Component {
        id: signIn
        Item {
            SignInCard {
                id: card
                welcome: screen.welcome
                lightSpace: light
                // Its column's width, and a height that leaves the foot caption room below the
                // rest, centred in what the side offers.
                width: Math.min(parent.width, implicitWidth)
                height: Math.min(parent.height, Math.max(implicitHeight, 600))
                x: (parent.width - width) / 2
                y: (parent.height - height) / 2
            }
        }
    }
}
