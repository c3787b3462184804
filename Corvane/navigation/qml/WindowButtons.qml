import QtQuick
import Corvane.Design
import Corvane.Navigation

// The window's own close, minimise and maximise buttons, drawn as the desktop draws its own:
// round buttons with plain symbols, on the side and in the order of the desktop's button layout
// (`Navigation.windowButtons`). The button nearest the corner has its centre at `centre`,
// measured from that top corner; the others follow inwards one step apart.
Item {
    id: buttons
    objectName: "windowButtons"
    required property Window window
    property point centre: Qt.point(30, 30)
    readonly property var layout: Navigation.windowButtons
    readonly property bool onRight: layout.right
    readonly property real size: layout.size
    readonly property real step: layout.step
    readonly property var texts: Navigation.texts
    readonly property bool maximised: window.visibility === Window.Maximized
    // How far the buttons reach from their corner, to their inner edge.
    readonly property real reach: centre.x + step * Math.max(0, layout.buttons.length - 1) + size / 2

    anchors.fill: parent

    component WindowButton: Item {
        id: button
        required property string name
        required property int index
        readonly property color ink: hover.containsMouse ? Theme.colors.labelToken : Theme.colors.secondaryLabelToken
        objectName: name + "Button"
        width: buttons.size
        height: buttons.size
        x: buttons.onRight ? buttons.width - buttons.centre.x - buttons.step * index - width / 2
                         : buttons.centre.x + buttons.step * index - width / 2
        y: buttons.centre.y - height / 2
        Accessible.role: Accessible.Button
        Accessible.name: name === "close" ? buttons.texts.closeWindow
                       : name === "minimise" ? buttons.texts.minimiseWindow
                       : buttons.maximised ? buttons.texts.restoreWindow : buttons.texts.zoomWindow
        Accessible.onPressAction: act()

        function act() {
            if (name === "close")
                buttons.window.close()
            else if (name === "minimise")
                buttons.window.showMinimized()
            else if (buttons.maximised)
                buttons.window.showNormal()
            else
                buttons.window.showMaximized()
        }

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: hover.pressed ? Theme.colors.fillSelected : hover.containsMouse ? Theme.colors.surfaceHigh
                                                                                  : Theme.colors.fillSubtle
            antialiasing: true
        }
        // The symbol, in a 10-point square at the button's centre.
        Item {
            anchors.centerIn: parent
            width: 10
            height: 10
            // Close: a cross.
            Repeater {
                model: button.name === "close" ? [45, -45] : []
                delegate: Rectangle {
                    required property int modelData
                    anchors.centerIn: parent
                    width: 12
                    height: 1.5
                    radius: 0.75
                    rotation: modelData
                    color: button.ink
                    antialiasing: true
                }
            }
            // Minimise: a line at the foot.
            Rectangle {
                visible: button.name === "minimise"
                x: 0
                y: 8.5
                width: 10
                height: 1.5
                radius: 0.75
                color: button.ink
            }
            // Maximise: a square; restore: a square with the corner of another behind it. Whole
            // points and hairline edges keep them sharp.
            Rectangle {
                visible: button.name === "maximise"
                x: 0
                y: buttons.maximised ? 3 : 0
                width: buttons.maximised ? 7 : 10
                height: width
                radius: 1
                color: "transparent"
                border.width: 1.25
                border.color: button.ink
            }
            Rectangle {
                visible: button.name === "maximise" && buttons.maximised
                x: 3
                y: 0
                width: 7
                height: 1.25
                color: button.ink
            }
            Rectangle {
                visible: button.name === "maximise" && buttons.maximised
                x: 8.75
                y: 0
                width: 1.25
                height: 7
                color: button.ink
            }
        }
        MouseArea {
            id: hover
            anchors.fill: parent
            anchors.margins: -2
            hoverEnabled: true
            onClicked: button.act()
        }
    }

    Repeater {
        model: buttons.layout.buttons
        delegate: WindowButton {
            required property string modelData
            name: modelData
        }
    }
}
