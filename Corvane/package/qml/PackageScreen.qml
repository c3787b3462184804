import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Package
import Corvane.Shows

// The package stage: under its bar one scrolling column with the photo note, the problem, the
// episode's cover beside the cover options, the title options, and the show notes beside the
// chapter list. Every control belongs to the views it places; every change goes through the
// stage model.
Item {
    id: screen
    objectName: "packageScreen"
    property PackageData stage
    // The desk, whose driver may answer the file choosers.
    property QtObject desk
    readonly property var look: stage ? stage.current : ({})

    Component.onCompleted: if (stage) stage.appear()

    PackageBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        stage: screen.stage
    }
    Rectangle {
        id: divider
        anchors { left: parent.left; right: parent.right; top: bar.bottom }
        height: 1
        color: Theme.colors.separatorToken
    }
    Flickable {
        id: scroller
        objectName: "packageScroll"
        anchors { left: parent.left; right: parent.right; top: divider.bottom; bottom: parent.bottom }
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: column
            x: 28; y: 24
            width: scroller.width - 56
            spacing: 22

            PhotoPlaced {
                width: column.width
                stage: screen.stage
                visible: opacity > 0
                opacity: screen.stage && screen.stage.hasPhoto ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 300 } }
            }
            ProblemNote {
                objectName: "packageProblem"
                width: column.width
                visible: screen.stage ? screen.stage.problem !== "" : false
                message: screen.stage ? screen.stage.problem : ""
            }
            Row {
                spacing: 20
                width: column.width
                // The cover pops about its centre whenever the look changes.
                React {
                    preset: "pop"
                    value: (screen.look.palette || "") + "/" + (screen.look.fontName || "") + "/"
                           + (screen.look.artworkPath || "")
                    width: 236; height: 236
                    ShowCover {
                        objectName: "packageCover"
                        size: 236
                        title: screen.stage ? screen.stage.coverTitle : ""
                        show: screen.stage ? screen.stage.showName : ""
                        number: screen.stage ? screen.stage.coverNumber : ""
                        palette: screen.look.palette || "midnight"
                        font: screen.look.font || 0
                        photo: screen.stage ? screen.stage.photo : undefined
                        artwork: screen.look.artwork
                        rounded: true
                        // Read from the stage, not from the cover's own properties, which share one
                        // change signal with everything the cover draws.
                        Accessible.name: screen.stage ? [screen.stage.showName, screen.stage.coverTitle,
                                                         screen.stage.coverNumber].filter(t => t !== "").join(", ") : ""
                    }
                }
                CoverOptions {
                    width: column.width - 236 - 20
                    stage: screen.stage
                    desk: screen.desk
                }
            }
            TitleOptions {
                width: column.width
                stage: screen.stage
            }
            Row {
                spacing: 18
                width: column.width
                ShowNotes {
                    width: column.width - 280 - 18
                    stage: screen.stage
                }
                ChapterList {
                    width: 280
                    stage: screen.stage
                }
            }
        }
    }
}
