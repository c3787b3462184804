import QtQuick
import Corvane.Design
import Corvane.Package
import Corvane.Shows

// The "Cover" section: every offered look as a small finished cover, the chosen one framed in
// the accent, a placeholder while new looks are designed, the caption and the sources panel.
Column {
    id: options
    property PackageData stage
    property QtObject desk
    readonly property var texts: stage ? stage.texts : ({})
    readonly property var looks: stage ? stage.looks : []
    readonly property var levels: [0.3, 0.6, 1.0, 0.5, 0.8, 0.35, 0.7, 0.45, 0.9, 0.4, 0.6, 0.25]
    spacing: 12

    StyledText {
        textStyle: "textMicro"
        color: Theme.colors.tertiaryLabelToken
        text: options.texts.cover || ""
    }
    Flow {
        objectName: "coverTiles"
        width: options.width
        spacing: 10
        Repeater {
            // By count: a switch of look changes what the tiles show, it does not make them again
            // (each would draw its cover anew).
            model: options.looks.length
            delegate: Rectangle {
                id: tile
                required property int index
                readonly property var modelData: options.looks[index] || ({})
                objectName: "coverTile" + index
                width: 98; height: 98
                radius: 14
                color: modelData.selected ? Theme.colors.accentToken : Theme.colors.clearToken
                antialiasing: true
                Accessible.role: Accessible.Button
                Accessible.name: options.stage && modelData.fontName !== undefined
                                 ? options.texts.on.arg(modelData.fontName).arg(modelData.palette) : ""
                Accessible.selected: modelData.selected
                Accessible.onPressAction: if (options.stage) options.stage.chooseLook(index)
                ShowCover {
                    x: 3; y: 3
                    size: 92
                    title: options.stage ? options.stage.coverTitle : ""
                    show: options.stage ? options.stage.showName : ""
                    number: options.stage ? options.stage.coverNumber : ""
                    palette: tile.modelData.palette
                    font: tile.modelData.font
                    photo: options.stage ? options.stage.photo : undefined
                    artwork: tile.modelData.artwork
                    rounded: true
                    bars: options.levels
                    Accessible.ignored: true
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: if (options.stage) options.stage.chooseLook(tile.index)
                }
            }
        }
        Rectangle {
            objectName: "designingTile"
            width: 98; height: 98
            radius: 14
            color: Theme.colors.surfaceRaised
            visible: opacity > 0
            opacity: options.stage && options.stage.designing ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 250 } }
            Column {
                anchors.centerIn: parent
                spacing: 6
                Spinner { anchors.horizontalCenter: parent.horizontalCenter }
                StyledText {
                    textStyle: "textCaption"
                    color: Theme.colors.tertiaryLabelToken
                    text: options.texts.designing || ""
                }
            }
        }
    }
    StyledText {
        width: options.width
        textStyle: "textCaption"
        color: Theme.colors.tertiaryLabelToken
        wrapMode: Text.WordWrap
        text: options.texts.caption || ""
    }
    CoverSources {
        width: options.width
        stage: options.stage
        desk: options.desk
    }
}
