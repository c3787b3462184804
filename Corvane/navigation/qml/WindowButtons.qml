import QtQuick
import Corvane.Design
import Corvane.Navigation

// The window's close, minimise and zoom buttons, drawn by the studio: the close button's centre
// sits at `centre` (from the window's top-left corner), the other two follow 20 points apart. The
// strip they stand in spans the top of the window, twice the centre's height tall.
Item {
    id: buttons
    objectName: "windowButtons"
    required property Window window
    property point centre: Qt.point(30, 30)
    readonly property real size: 12
    readonly property real step: 20
    readonly property real stripHeight: 2 * centre.y
    readonly property var texts: Navigation.texts

    x: centre.x - size / 2
    y: centre.y - size / 2
    width: 2 * step + size
    height: size

    component WindowButton: Rectangle {
        id: button
        property string label
        property string glyph
        signal pressed()
        width: buttons.size
        height: buttons.size
        radius: width / 2
        border.width: 0.5
        border.color: Qt.rgba(0, 0, 0, 0.18)
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: button.pressed()
        IconView {
            anchors.centerIn: parent
            visible: hover.containsMouse
            icon: button.glyph
            size: 8
            weight: Font.Bold
            color: Qt.rgba(0, 0, 0, 0.55)
        }
        MouseArea {
            id: hover
            anchors.fill: parent
            anchors.margins: -4
            hoverEnabled: true
            onClicked: button.pressed()
        }
    }

    WindowButton {
        objectName: "closeButton"
        x: 0
        color: Theme.colors.destructive
        label: buttons.texts.closeWindow
        glyph: "sf:xmark"
        onPressed: buttons.window.close()
    }
    WindowButton {
        objectName: "minimiseButton"
        x: buttons.step
        color: Theme.colors.warning
        label: buttons.texts.minimiseWindow
        glyph: "sf:minus"
        onPressed: buttons.window.showMinimized()
    }
    WindowButton {
        objectName: "zoomButton"
        x: 2 * buttons.step
        color: Theme.colors.success
        label: buttons.texts.zoomWindow
        glyph: "sf:plus"
        onPressed: buttons.window.visibility === Window.Maximized ? buttons.window.showNormal() : buttons.window.showMaximized()
    }
}
