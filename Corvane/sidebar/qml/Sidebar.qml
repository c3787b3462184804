import QtQuick
import Corvane.Design
import Corvane.Sidebar

// The glass column at the leading edge of every page: the show, the studio's places, the current
// show's latest episodes and the Producer card at the foot.
Item {
    id: sidebar
    property QtObject router
    property QtObject library
    property QtObject agents
    readonly property SidebarData model: SidebarData {
        router: sidebar.router
        library: sidebar.library
        agents: sidebar.agents
    }

    width: 236

    Rectangle {
        objectName: "sidebarGlass"
        anchors.fill: parent
        radius: 22
        color: Qt.rgba(Theme.colors.surface.r, Theme.colors.surface.g, Theme.colors.surface.b, 0.78)
        border.width: 0.5
        border.color: Theme.colors.glassStroke
    }

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top }

        Item { width: 1; height: 44 }

        // The current show, and the menu of every show.
        ShowSwitcher {
            width: parent.width
            router: sidebar.router
            library: sidebar.library
        }

        Column {
            objectName: "places"
            x: 8
            width: parent.width - 16
            spacing: 1
            Repeater {
                model: sidebar.model.placeRows
                delegate: Loader {
                    required property var modelData
                    required property int index
                    width: parent.width
                    sourceComponent: modelData.button ? newEpisode : placeRow
                    Component {
                        id: placeRow
                        SidebarRow {
                            icon: modelData.icon
                            title: modelData.title
                            detail: modelData.detail
                            selected: modelData.selected
                            onActivated: sidebar.model.activate(0, index)
                        }
                    }
                    Component {
                        id: newEpisode
                        Item {
                            height: 32 + 10
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData.title
                            Accessible.onPressAction: sidebar.model.activate(0, index)
                            Rectangle {
                                objectName: "newEpisode"
                                anchors { left: parent.left; right: parent.right; leftMargin: 4; rightMargin: 4; top: parent.top }
                                height: 32
                                radius: 10
                                color: Theme.colors.surfaceRaised
                                border.width: 0.5
                                border.color: Theme.colors.separatorStrong
                                Row {
                                    anchors.centerIn: parent
                                    spacing: 6
                                    IconView {
                                        anchors.verticalCenter: parent.verticalCenter
                                        icon: modelData.icon
                                        size: 12
                                        weight: Font.DemiBold
                                        color: Theme.colors.labelToken
                                    }
                                    StyledText {
                                        anchors.verticalCenter: parent.verticalCenter
                                        textStyle: "textCallout"
                                        font.weight: Font.Medium
                                        text: modelData.title
                                    }
                                }
                                TapHandler { onTapped: sidebar.model.activate(0, index) }
                            }
                        }
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: 20 + heading.height + 6
            StyledText {
                id: heading
                objectName: "episodesHeading"
                x: 18
                y: 20
                width: parent.width - 36
                textStyle: "textMicro"
                color: Theme.colors.tertiaryLabelToken
                text: sidebar.model.heading
            }
        }

        Column {
            objectName: "episodes"
            x: 8
            width: parent.width - 16
            spacing: 1
            Repeater {
                model: sidebar.model.episodeRows
                delegate: SidebarRow {
                    required property var modelData
                    required property int index
                    width: parent.width
                    icon: modelData.icon
                    title: modelData.title
                    detail: modelData.detail
                    selected: modelData.selected
                    onActivated: sidebar.model.activate(1, index)
                }
            }
        }
    }

    // The Producer's status card at the foot, from the Producer's own views.
    Loader {
        objectName: "producerStatusArea"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        source: "qrc:/Corvane/Producer/qml/ProducerStatus.qml"
        onLoaded: item.width = Qt.binding(() => width)
    }
}
