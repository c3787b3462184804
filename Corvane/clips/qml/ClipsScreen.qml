import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Clips

// The clips stage. On "Best moments": the bar, the strips while the Producer ranks and while
// clips render, the last render's summary, and the empty state or the row of cards beside the
// selected clip's settings. On "Scene video": the page the host hands it (the scene video's
// screen, which sits above this module), or without one the scene's empty state under the tab
// switch. While it shows it takes the router's tab hand-off and keeps the desk's tab; when it
// goes the previews stop.
Item {
    id: screen
    objectName: "clipsScreen"
    property ClipsData clips
    property QtObject router: null
    property QtObject desk: null
    // The scene tab's page, made by the host with the tab switch in its bar.
    property Component scenePage: null

    Component.onCompleted: if (clips) clips.appear(router, desk)
    Component.onDestruction: if (clips) clips.disappear()

    Loader {
        anchors.fill: parent
        sourceComponent: screen.clips && screen.clips.tab === 1 ? (screen.scenePage || sceneStandIn) : moments
    }
    Component {
        id: sceneStandIn
        Item {
            Item {
                id: sceneBar
                width: parent.width
                height: 44
                ClipsTabSwitch {
                    anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
                    clips: screen.clips
                }
            }
            Rectangle { id: sceneLine; y: 44; width: parent.width; height: 1; color: Theme.colors.separatorToken }
            ClipsEmpty {
                anchors { left: parent.left; right: parent.right; top: sceneLine.bottom; bottom: parent.bottom }
                clips: screen.clips
                look: screen.clips ? screen.clips.sceneEmpty : ({})
            }
        }
    }
    Component {
        id: moments
        Item {
            id: page
            readonly property var strips: screen.clips ? screen.clips.strips : ({})
            readonly property var emptyLook: screen.clips ? screen.clips.emptyState : ({})
            Column {
                id: top
                width: parent.width
                ClipsBar { width: parent.width; clips: screen.clips }
                Rectangle { width: parent.width; height: 1; color: Theme.colors.separatorToken }
                Loader {
                    width: parent.width
                    height: item ? item.implicitHeight : 0
                    active: (page.strips.ranking || "") !== ""
                    sourceComponent: Enter {
                        preset: "fromTop"
                        width: parent ? parent.width : 0
                        height: rankingStrip.implicitHeight
                        WorkStrip { id: rankingStrip; objectName: "rankingStrip"; width: parent.width; text: page.strips.ranking || "" }
                    }
                }
                Loader {
                    width: parent.width
                    height: item ? item.implicitHeight : 0
                    active: (page.strips.rendering || "") !== ""
                    sourceComponent: Enter {
                        preset: "fromTop"
                        width: parent ? parent.width : 0
                        height: renderingStrip.implicitHeight
                        WorkStrip { id: renderingStrip; objectName: "renderingStrip"; width: parent.width; text: page.strips.rendering || "" }
                    }
                }
                Loader {
                    width: parent.width
                    height: item ? item.implicitHeight : 0
                    active: screen.clips ? screen.clips.summary.shown : false
                    sourceComponent: Enter {
                        preset: "fromTop"
                        width: parent ? parent.width : 0
                        height: summary.implicitHeight
                        ClipsSaved { id: summary; width: parent.width; clips: screen.clips }
                    }
                }
            }
            ClipsEmpty {
                anchors { left: parent.left; right: parent.right; top: top.bottom; bottom: parent.bottom }
                visible: page.emptyLook.shown || false
                clips: screen.clips
                look: page.emptyLook
            }
            Item {
                id: work
                anchors { left: parent.left; right: parent.right; top: top.bottom; bottom: parent.bottom }
                visible: !(page.emptyLook.shown || false)
                ClipRow {
                    x: 24
                    y: 22
                    width: Math.max(0, work.width - 48 - 22 - 220)
                    height: Math.min(implicitHeight, work.height - 44)
                    clips: screen.clips
                }
                Flickable {
                    id: inspectorScroll
                    x: work.width - 24 - 220
                    y: 22
                    width: 220
                    height: Math.max(0, work.height - 44)
                    contentWidth: 220
                    contentHeight: inspector.height
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    // Where the inspector runs on past the window a scroll bar says so.
                    ScrollBar.vertical: ScrollBar {
                        policy: inspectorScroll.contentHeight > inspectorScroll.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                    }
                    ClipInspector { id: inspector; clips: screen.clips }
                }
            }
        }
    }
}
