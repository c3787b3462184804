import QtQuick
// Qt Quick's dialog takes the look of the controls' style, which importing the controls settles:
// imported first here, so that the dialog has the same style whatever screen opens it first.
import QtQuick.Controls
import QtQuick.Dialogs
import Corvane.Navigation

// A file chooser of the window: the desktop's own dialog where its portal answers, else Qt
// Quick's, which follows the window's palette and so the studio's appearance, and takes several
// files with Ctrl+click and Shift+click where `several` (`DialogPicks`); with `folders` it
// chooses one folder instead. It opens in the folder last chosen for its `kind` of file, answers
// `chosen` with the files (or the folder) picked and nothing when cancelled. Files or a folder
// the automation driver set on the desk answer the next choice in place of the dialog.
Item {
    id: chooser
    // "recordings", "sounds", "notes", "pictures" or "music": where it opens.
    required property string kind
    property var nameFilters: []
    property bool several: false
    property bool folders: false
    property Desk desk: null
    readonly property bool showing: dialog.visible || folderDialog.visible
    signal chosen(var files)

    function open() {
        const given = chooser.desk ? chooser.desk.takeChosen() : []
        if (given.length > 0) {
            chooser.chosen(chooser.several ? given : [given[0]])
            return
        }
        if (chooser.folders) {
            folderDialog.currentFolder = ChooserFolders.folder(chooser.kind)
            folderDialog.open()
            picks.follow(chooser.Window.window, false)
            return
        }
        dialog.fileMode = chooser.several ? FileDialog.OpenFiles : FileDialog.OpenFile
        dialog.currentFolder = ChooserFolders.folder(chooser.kind)
        dialog.open()
        picks.follow(chooser.Window.window, chooser.several)
    }

    DialogPicks { id: picks }

    // Each dialog's window is the chooser's, also where the chooser was made before it was put in
    // a window (the studio's view is made before its window): a dialog takes its parent's window
    // only as it is made.
    FileDialog {
        id: dialog
        parentWindow: chooser.Window.window
        nameFilters: chooser.nameFilters
        onAccepted: {
            const files = picks.picked(selectedFiles)
            picks.stop()
            if (files.length === 0) return
            ChooserFolders.chose(chooser.kind, files)
            chooser.chosen(files)
        }
        onRejected: picks.stop()
    }

    FolderDialog {
        id: folderDialog
        parentWindow: chooser.Window.window
        onAccepted: {
            picks.stop()
            ChooserFolders.chose(chooser.kind, [selectedFolder])
            chooser.chosen([selectedFolder])
        }
        onRejected: picks.stop()
    }
}
