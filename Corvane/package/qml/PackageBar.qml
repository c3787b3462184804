import QtQuick
import Corvane.Design
import Corvane.Package

// The strip over the package screen: the brand kit the covers start from, and "More covers"
// (dimmed without a Producer or while it works).
Item {
    id: bar
    property PackageData stage
    readonly property var texts: stage ? stage.texts : ({})
    implicitHeight: 44

    Tag {
        objectName: "brandKit"
        anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
        label: bar.stage ? bar.texts.brandKit.arg(bar.stage.showName) : ""
        icon: "sf:paintpalette"
        tone: "neutral"
    }
    ButtonView {
        objectName: "moreCovers"
        anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
        title: bar.texts.moreCovers || ""
        icon: "sf:square.on.square"
        style: "ghost"
        size: "small"
        enabled: bar.stage ? bar.stage.canAsk : false
        opacity: enabled ? 1 : 0.4
        onClicked: bar.stage.askMoreCovers()
    }
}
