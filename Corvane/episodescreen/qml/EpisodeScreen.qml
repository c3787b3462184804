import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Corvane.Navigation
import Corvane.Export
import Corvane.Home
import Corvane.Mix
import Corvane.Package
import Corvane.Record
import Corvane.Edit
import Corvane.Plan
import Corvane.Clips
import Corvane.Scene
import Corvane.Publish
import Corvane.EpisodeScreen

// The page of one episode in the window's frame: its heading, the stage switch and Export over
// the current stage's page, and the export sheet over the window while the router asks for it.
// Everything it shows and does is its EpisodeData's.
PlaceFrame {
    id: screen
    objectName: "episodeScreen"
    required property EpisodeData episodeData
    readonly property var texts: episodeData.texts
    // EpisodeData.Kind: loading, loaded, failed.
    readonly property int kind: episodeData.stateKind
    readonly property bool read: kind !== 0

    Component.onCompleted: episodeData.appear()
    Component.onDestruction: episodeData.disappear()

    toolbar: RowLayout {
        id: bar
        Layout.fillWidth: true
        spacing: 16
        // The heading and the stage switch show once the episode is read, with its own title
        // and stages: while it loads they are not drawn and take no clicks, though they keep
        // their room, so that Export and the palette button stand where they will stay.
        EpisodeHeading {
            id: heading
            opacity: screen.read ? 1 : 0
            enabled: screen.read
            Layout.fillWidth: true
            // The title asks for 160 points and grows to 300 with the room; narrow windows take
            // the room from it first, down to 80, where it takes two lines (and the stage switch
            // draws itself narrower to leave it room).
            Layout.minimumWidth: 80
            Layout.preferredWidth: 160
            Layout.maximumWidth: 300
            Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
            title: screen.episodeData.title
            caption: screen.episodeData.caption
            label: screen.texts.episodeName
            prompt: screen.texts.untitled
            onRename: (text) => screen.episodeData.rename(text)
        }
        Item { Layout.fillWidth: true }
        StageSwitch {
            id: stages
            opacity: screen.read ? 1 : 0
            enabled: screen.read
            // Narrower where the whole switch would leave the title less than the room it asks.
            compact: heading.Layout.preferredWidth + fullWidth + exportButton.implicitWidth + 4 * bar.spacing > bar.width
            items: screen.episodeData.stages
            onSelect: (stage) => {
                screen.takeFocus()
                screen.episodeData.goTo(stage)
            }
        }
        Item { Layout.fillWidth: true }
        ButtonView {
            id: exportButton
            objectName: "exportButton"
            title: screen.texts["export"]
            icon: "sf:square.and.arrow.down"
            style: "secondary"
            size: "regular"
            enabled: screen.episodeData.loaded
            opacity: enabled ? 1 : 0.4
            onClicked: {
                screen.takeFocus()
                screen.episodeData.showExport()
            }
        }
    }

    BusyIndicator {
        objectName: "episodeLoading"
        anchors.centerIn: parent
        width: 24
        height: 24
        // Loading, or a stage that shows the episode's number while the library has not yet
        // read its folder.
        visible: screen.kind === 0 || (screen.kind === 1 && !stagePage.active)
        running: visible
    }
    HomeProblem {
        anchors.fill: parent
        visible: screen.kind === 2
        message: screen.episodeData.failure
    }
    // One page at a time, the stage's, over the model the episode screen hands it (EpisodeStage.plan
    // is 0, record 1, edit 2, mix 3, package 4, clips 5, publish 6); the package, clips and
    // publish pages once the episode's number stands. Every page lays out in the room the
    // Producer panel leaves while it lies over the trailing edge, so none of its controls is
    // hidden under the panel.
    Loader {
        id: stagePage
        anchors.fill: parent
        anchors.rightMargin: screen.covered
        active: screen.kind === 1 && (screen.episodeData.stage < 4 || screen.episodeData.numbered)
        sourceComponent: screen.episodeData.stage === 2 ? editPage : screen.episodeData.stage === 3 ? mixPage
                         : screen.episodeData.stage === 1 ? recordPage : screen.episodeData.stage === 4 ? packagePage
                         : screen.episodeData.stage === 0 ? planPage
                         : screen.episodeData.stage === 5 ? clipsPage
                         : screen.episodeData.stage === 6 ? publishPage
                         : namedPage
    }
    Component {
        id: editPage
        EditScreen {
            edit: screen.episodeData.page(2)
            desk: screen.episodeData.desk
            router: screen.episodeData.router
            mixing: screen.episodeData.mixing()
            onMix: screen.episodeData.goTo(3)
            onRecord: screen.episodeData.goTo(1)
        }
    }
    Component {
        id: namedPage
        StagePage {
            model: screen.episodeData.page(screen.episodeData.stage)
            title: screen.episodeData.stageName
        }
    }
    Component {
        id: planPage
        PlanScreen {
            plan: screen.episodeData.page(0)
            router: screen.episodeData.router
            desk: screen.episodeData.desk
            onRecord: (part) => screen.episodeData.recordFrom(part)
        }
    }
    Component {
        id: recordPage
        RecordScreen {
            record: screen.episodeData.page(1)
            onEdit: screen.episodeData.goTo(2)
            onPlan: (part) => screen.episodeData.planAt(part)
            onRecordedAll: screen.episodeData.recordedAll()
        }
    }
    Component {
        id: packagePage
        PackageScreen { stage: screen.episodeData.page(4); desk: screen.episodeData.desk }
    }
    Component {
        id: clipsPage
        ClipsScreen {
            id: clipsScreen
            clips: screen.episodeData.page(5)
            router: screen.episodeData.router
            desk: screen.episodeData.desk
            scenePage: Component {
                SceneScreen {
                    scene: clipsScreen.clips ? clipsScreen.clips.scene : null
                    tabs: ClipsTabSwitch { clips: clipsScreen.clips }
                }
            }
        }
    }
    Component {
        id: publishPage
        PublishScreen { publish: screen.episodeData.page(6) }
    }
    Component {
        id: mixPage
        MixScreen { mix: screen.episodeData.page(3) }
    }

    // The keyboard focus after a press on the page or on a control of the heading: a stage page
    // that keeps the keyboard for its keys (the record stage's R, M and Space, the edit stage's
    // Space and Backspace) takes it, else the screen.
    function takeFocus() {
        const page = stagePage.item
        if (page && page.takesKeys === true) page.forceActiveFocus()
        else screen.forceActiveFocus()
    }

    // A press anywhere on the page takes the keyboard focus from the title field, which then
    // keeps what was typed; the press itself goes on to what lies under it.
    MouseArea {
        objectName: "pageFocus"
        anchors.fill: parent
        z: 1
        onPressed: (mouse) => {
            screen.takeFocus()
            mouse.accepted = false
        }
    }

    QuitWait {
        anchors.fill: parent
        z: 2
    }

    // The export sheet: over the whole window, a new export model each time it opens; without a
    // loaded episode it opens empty. Sheet.exportSheet is 1, Sheet.none 0.
    readonly property bool sheetWanted: episodeData.router !== null && episodeData.router.sheet === 1
    onSheetWantedChanged: {
        if (sheetWanted) {
            sheet.exportData = screen.episodeData.loaded ? screen.episodeData.exportModel() : null
            sheet.open()
        } else {
            sheet.close()
        }
    }
    ExportSheet {
        id: sheet
        parent: Overlay.overlay
        anchors.centerIn: parent
        onClosed: {
            exportData = null
            if (screen.sheetWanted) screen.episodeData.router.sheet = 0
        }
    }
}
