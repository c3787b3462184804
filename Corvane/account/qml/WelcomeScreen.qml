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
    property Component showCard: showChoice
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
        Loader {
            objectName: "welcomeCard"
            width: row.width - row.introWidth - row.spacing
            height: row.height
            sourceComponent: screen.folder.unavailable ? folderCard : screen.opens ? screen.showCard : signIn
        }
    }

    Component {
        id: showChoice
        ShowChoice {
            router: screen.router
            producer: screen.producer
        }
    }
    Component {
        id: folderCard
        LibraryFolderCard {
            model: screen.folder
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
