import QtQuick
import Corvane.Design
import Corvane.Mix

// The mix stage's bar: the voices' preset tag, the before/after switch between the recordings
// and the processed sound, and "Tune for me".
Item {
    id: bar
    property MixData mix
    readonly property var look: mix ? mix.bar : ({})
    readonly property var texts: mix ? mix.texts : ({})
    implicitHeight: 44

    Tag {
        objectName: "mixPreset"
        anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
        label: bar.look.preset || ""
        icon: "sf:dial.medium"
        tone: "neutral"
    }

    Row {
        anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
        spacing: 6
        // Before and after, in one capsule.
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: sides.implicitWidth + 6
            height: sides.implicitHeight + 6
            radius: height / 2
            color: Theme.colors.fillSubtle
            Row {
                id: sides
                x: 3; y: 3
                spacing: 2
                MixSide {
                    objectName: "beforeSide"
                    title: bar.texts.before || ""
                    selected: bar.look.beforeSelected || false
                    textColor: bar.look.beforeColor || "labelToken"
                    fill: bar.look.beforeFill || "clearToken"
                    onChosen: bar.mix.after = false
                }
                MixSide {
                    objectName: "afterSide"
                    title: bar.texts.after || ""
                    selected: bar.look.afterSelected || false
                    textColor: bar.look.afterColor || "labelToken"
                    fill: bar.look.afterFill || "clearToken"
                    onChosen: bar.mix.after = true
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: "transparent"
                border.width: 0.5
                border.color: Theme.colors.glassStroke
            }
        }
        ButtonView {
            objectName: "tuneButton"
            anchors.verticalCenter: parent.verticalCenter
            title: bar.texts.tuneForMe || ""
            icon: "sf:dial.medium"
            style: "secondary"
            size: "small"
            enabled: bar.look.tuneEnabled || false
            opacity: bar.look.tuneOpacity || 0.4
            onClicked: bar.mix.tune()
        }
    }
}
