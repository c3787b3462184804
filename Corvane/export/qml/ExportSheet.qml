import QtQuick
import QtQuick.Controls
import Corvane.Export

// The export sheet as it is presented: modal, over a dimmed window, the export screen of the
// model it is given (none: an empty sheet). Escape closes it, except while the export runs: it
// closes then when the run ends or is cancelled.
Popup {
    id: sheet
    objectName: "exportSheet"
    property ExportData exportData: null
    readonly property bool exporting: exportData !== null && exportData.stateKind === 0

    modal: true
    focus: true
    padding: 0
    background: null
    closePolicy: exporting ? Popup.NoAutoClose : Popup.CloseOnEscape
    width: 480
    height: content.item ? content.item.implicitHeight : 0
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.35) }
    contentItem: Loader {
        id: content
        active: sheet.exportData !== null
        sourceComponent: ExportScreen {
            exportData: sheet.exportData
            onDismiss: sheet.close()
        }
    }
}
