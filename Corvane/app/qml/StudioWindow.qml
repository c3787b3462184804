import QtQuick
import QtQuick.Window
import Corvane.Design
import Corvane.Navigation

// The studio's one window, drawn to its edges without the desktop's title bar, around the
// studio's view (StudioView.qml). The view is made before the window, while the display driver
// sets up, and is given to it. The window's own buttons stand above the view on the side the
// desktop's layout names, nearer the corner on the onboarding screens than in the studio; the
// menu button stays at the leading corner, beside them when they are there too.
Window {
    id: studio
    objectName: "studio"
    title: "Corvane"
    flags: Qt.Window | Qt.FramelessWindowHint
    minimumWidth: 1180
    minimumHeight: 700
    visible: true
    color: Theme.colors.bg
    // Qt Quick's own controls (the file dialog where the desktop has none) in the studio's look.
    palette {
        window: Theme.colors.surfaceRaised
        windowText: Theme.colors.labelToken
        base: Theme.colors.bgSunken
        alternateBase: Theme.colors.surface
        text: Theme.colors.labelToken
        button: Theme.colors.surfaceHigh
        buttonText: Theme.colors.labelToken
        brightText: Theme.colors.onAccent
        placeholderText: Theme.colors.tertiaryLabelToken
        highlight: Theme.colors.accentToken
        highlightedText: Theme.colors.onAccent
        light: Theme.colors.surfaceHover
        midlight: Theme.colors.surfaceHover
        mid: Theme.colors.separatorStrong
        dark: Theme.colors.bgSunken
        shadow: Theme.colors.shadeCore
        link: Theme.colors.accentToken
        toolTipBase: Theme.colors.surfaceRaised
        toolTipText: Theme.colors.labelToken
    }

    // The studio's view, made before the window at its size: it fills the window from the first.
    required property Item view
    // The window's own size, which it has from the first; its content item takes it only once the
    // window is shown.
    onViewChanged: {
        view.parent = contentItem
        view.width = Qt.binding(() => studio.width)
        view.height = Qt.binding(() => studio.height)
    }
    property AppRouter router: Navigation.router
    readonly property point buttonsCentre: router.isOnboarding ? Qt.point(24, 22) : Qt.point(30, 30)

    // Beneath the view: the window's move and resize where nothing of the view takes the press.
    WindowEdges {
        z: -1
        anchors.fill: parent
        window: studio
        stripHeight: 2 * studio.buttonsCentre.y
    }
    // Above the view.
    WindowButtons {
        z: 1
        window: studio
        centre: studio.buttonsCentre
    }
    StudioMenu {
        z: 1
        readonly property var buttons: Navigation.windowButtons
        x: buttons.right ? studio.buttonsCentre.x - width / 2
                         : studio.buttonsCentre.x + buttons.step * (buttons.buttons.length - 1) + buttons.size / 2 + 8
        y: studio.buttonsCentre.y - height / 2
        commands: Navigation.commands
    }
}
