import QtQuick
import QtQuick.Layouts
import Corvane.Design
import Corvane.Navigation

// The page of the shown place in its frame: its title, and on an episode the stage switch.
PlaceFrame {
    id: page
    objectName: "placePage"

    toolbar: [
        StyledText {
            objectName: "pageTitle"
            Layout.maximumWidth: 300
            elide: Text.ElideRight
            textStyle: "textTitle2"
            color: Theme.colors.labelToken
            text: Navigation.pageTitle
        },
        Item { Layout.fillWidth: true },
        StageSwitch {
            visible: Navigation.onEpisode
            items: Navigation.stages
            onSelect: (stage) => Navigation.router.goToStage(stage)
        }
    ]

    QuitWait {
        anchors.fill: parent
    }
}
