import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Design
import Corvane.Plan

// One talking point on the part page: a dot, the point, and a short note under it. Return in
// either field goes to the last point (a new empty one when that is written); "Delete Point" in
// its context menu removes it.
RowLayout {
    id: row
    required property PlanData plan
    required property PlanFocus focusModel
    required property var point
    readonly property var texts: plan.texts
    spacing: 14

    function onward() { row.focusModel.field = "point:" + row.plan.addPointId() }

    Rectangle {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 11
        width: 7
        height: 7
        radius: 3.5
        color: Theme.colors.accentToken
        Accessible.ignored: true
    }
    // A plain column: it places the note under the point by the point's height as it stands. (A
    // layout kept the height the point had while the page was still narrow, before the page took
    // its width on opening, and laid the note over the next point.)
    Column {
        id: fields
        Layout.fillWidth: true
        Layout.preferredHeight: implicitHeight
        spacing: 3
        PlanField {
            objectName: "pointText"
            width: fields.width
            focusModel: row.focusModel
            name: "point:" + row.point.id
            shown: row.point.text
            textStyle: "textTitle"
            color: Theme.colors.labelToken
            prompt: row.texts.pointPlaceholder
            Accessible.name: row.texts.talkingPoint
            onEdited: (text) => row.plan.setPointText(row.point.id, text)
            onReturned: row.onward()
            Keys.onPressed: (event) => row.openMenu(event)
        }
        PlanField {
            objectName: "pointDetail"
            width: fields.width
            focusModel: row.focusModel
            name: "detail:" + row.point.id
            shown: row.point.detail
            textStyle: "textCaption"
            color: Theme.colors.tertiaryLabelToken
            prompt: row.texts.detailPlaceholder
            Accessible.name: row.texts.detailLabel
            onEdited: (text) => row.plan.setPointDetail(row.point.id, text)
            onReturned: row.onward()
            Keys.onPressed: (event) => row.openMenu(event)
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }
    // The context menu from the keyboard too, as Shift+F10 or the menu key open it.
    function openMenu(event) {
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
            menu.popup(row, 28, 0)
            event.accepted = true
        }
    }
    Menu {
        id: menu
        MenuItem {
            objectName: "deletePoint"
            text: row.texts.deletePoint
            onTriggered: row.plan.removePointId(row.point.id)
        }
    }
}
