import QtQuick
import Corvane.Design
import Corvane.Mix

// The strip under the bar that says while tuning runs, or that it failed with a way to try
// again; with no tuning to tell of it takes no room.
Item {
    id: banner
    objectName: "mixBanner"
    property MixData mix
    readonly property var look: mix ? mix.banner : ({ shown: false })
    readonly property var texts: mix ? mix.texts : ({})
    readonly property bool shown: look.shown || false
    // The last words stay while the strip leaves.
    property var kept: ({})
    onLookChanged: if (look.shown) kept = look

    clip: true
    implicitHeight: shown ? content.height : 0
    height: implicitHeight
    Behavior on implicitHeight { SpringMotion { response: 0.2 } }

    Rectangle {
        id: content
        width: banner.width
        height: line.implicitHeight + 20
        y: banner.shown ? 0 : -height
        opacity: banner.shown ? 1 : 0
        Behavior on y { SpringMotion { response: 0.2 } }
        Behavior on opacity { SpringMotion { response: 0.2 } }
        color: Theme.colors[banner.kept.fill || "accentSoft"]
        Row {
            id: line
            anchors { left: parent.left; right: parent.right; leftMargin: 20; rightMargin: 20; verticalCenter: parent.verticalCenter }
            spacing: 10
            Spinner { visible: banner.kept.working || false; anchors.verticalCenter: parent.verticalCenter }
            IconView {
                visible: !(banner.kept.working || false)
                anchors.verticalCenter: parent.verticalCenter
                icon: "sf:exclamationmark.triangle.fill"
                size: 13
                color: Theme.colors.warning
                Accessible.ignored: true
            }
            StyledText {
                objectName: "mixBannerText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, line.width - 14 - 10 - (retry.visible ? retry.width + 10 : 0))
                textStyle: "textBody"
                text: banner.kept.text || ""
                elide: Text.ElideRight
            }
            ButtonView {
                id: retry
                objectName: "tryAgain"
                visible: !(banner.kept.working || false)
                anchors.verticalCenter: parent.verticalCenter
                title: banner.texts.tryAgain || ""
                icon: "sf:arrow.clockwise"
                style: "ghost"
                size: "small"
                onClicked: banner.mix.tune()
            }
        }
    }
}
