import QtQuick
import Corvane.Design

// Every post of the plan in order, one row each with a divider between rows, on one card; an
// empty plan draws the card without rows.
Rectangle {
    id: queue
    objectName: "postingPlanQueue"
    required property QtObject plan
    implicitHeight: rows.implicitHeight
    radius: 20
    antialiasing: true
    color: Theme.colors.surface

    Column {
        id: rows
        width: parent.width
        Repeater {
            model: queue.plan.posts
            delegate: Column {
                required property var modelData
                required property int index
                width: rows.width
                Rectangle {
                    visible: index > 0
                    width: parent.width
                    height: 1
                    color: Theme.colors.separatorToken
                }
                PostRow {
                    width: parent.width
                    post: modelData
                }
            }
        }
    }
}
