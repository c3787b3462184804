import QtQuick
import Corvane.Design

// The sound check's result as a row of up to three tags: the room's noise, the voice, the echo.
// `tags` are the model's {label, icon, tone} in that order.
Row {
    id: results
    objectName: "checkResults"
    property var tags: []
    spacing: 10
    Repeater {
        model: results.tags
        delegate: Tag {
            required property var modelData
            objectName: "resultTag"
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            label: modelData.label
            icon: modelData.icon
            tone: modelData.tone
        }
    }
}
