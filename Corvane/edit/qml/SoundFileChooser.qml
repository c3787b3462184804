import QtQuick
import QtQuick.Dialogs
import Corvane.Navigation

// The file chooser of the edit stage: audio and video files, no folders, one file or several.
// It answers `chosen` with the files picked and nothing when cancelled. Files the automation
// driver set on the desk answer the next choice in place of the dialog.
Item {
    id: chooser
    property string filter
    property Desk desk
    signal chosen(var files)

    function choose(several) {
        const given = chooser.desk ? chooser.desk.takeChosen() : []
        if (given.length > 0) {
            chooser.chosen(several ? given : [given[0]])
            return
        }
        dialog.fileMode = several ? FileDialog.OpenFiles : FileDialog.OpenFile
        dialog.open()
    }

    FileDialog {
        id: dialog
        nameFilters: [chooser.filter]
        onAccepted: if (selectedFiles.length > 0) chooser.chosen(selectedFiles)
    }
}
