import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Corvane.Design

// Every colour token, text style, tone and icon of the design system, on two pages.
Window {
    id: gallery
    objectName: "gallery"
    title: "Corvane design gallery"
    width: 1600
    height: 1000
    visible: true
    color: Theme.colors.bg
    property int page: 0
    property int presses: 0

    component Heading: StyledText {
        textStyle: "textMicro"
        color: Theme.colors.secondaryLabelToken
    }

    Item {
        id: tokens
        objectName: "tokens"
        anchors.fill: parent
        visible: gallery.page === 0

        Column {
            x: 24; y: 20
            width: 500
            spacing: 6
            Heading { text: "Type scale" }
            Repeater {
                model: TypeScale.names()
                delegate: Row {
                    spacing: 10
                    StyledText {
                        width: 100
                        anchors.baseline: sample.baseline
                        textStyle: "textMono"
                        color: Theme.colors.tertiaryLabelToken
                        text: modelData
                    }
                    StyledText {
                        id: sample
                        objectName: "style:" + modelData
                        textStyle: modelData
                        text: modelData === "textDisplay" ? "Episode 12" : "Take it from the top 0:42"
                        width: 390
                        elide: Text.ElideRight
                    }
                }
            }
            Item { width: 1; height: 10 }
            Heading { text: "Tones" }
            WrapStack {
                width: 500
                spacing: 6
                lineSpacing: 6
                Repeater {
                    model: Theme.toneNames()
                    delegate: Tag { objectName: "tag:" + modelData; label: modelData; icon: "sf:checkmark.circle.fill"; tone: modelData }
                }
                Repeater {
                    model: Theme.toneNames()
                    delegate: Tag { objectName: "tagPlain:" + modelData; label: "No icon"; tone: modelData }
                }
                Tag { objectName: "tagLong"; implicitWidth: 90; label: "A label much longer than its tag"; tone: "accent" }
            }
            WorkStrip { width: 500; text: "Researching the topic…" }
            Heading { text: "Progress 0 · ½ · 1.2 · indeterminate" }
            TrackedProgressBar { width: 500; value: 0 }
            TrackedProgressBar { objectName: "progress-half"; width: 500; value: 0.5 }
            TrackedProgressBar { width: 500; value: 1.2; label: "Importing 2 files" }
            TrackedProgressBar { width: 500 }
        }

        Column {
            x: 560; y: 20
            spacing: 6
            Heading { text: "Colour tokens" }
            Grid {
                columns: 4
                columnSpacing: 8
                rowSpacing: 4
                Repeater {
                    model: Theme.colorNames()
                    delegate: Column {
                        spacing: 2
                        Rectangle {
                            objectName: "swatch:" + modelData
                            width: 132; height: 26
                            radius: 4
                            color: Theme.colors[modelData === "AccentColor" ? "accent" : modelData]
                            border.width: 1
                            border.color: Theme.colors.separatorStrong
                        }
                        StyledText {
                            width: 132
                            textStyle: "textCaption"
                            font.pixelSize: 10
                            color: Theme.colors.secondaryLabelToken
                            text: modelData
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }

        Column {
            x: 1150; y: 20
            width: 420
            spacing: 10
            Heading { text: "Controls" }
            Row {
                spacing: 8
                Button { objectName: "play-1"; text: "Play"; onClicked: gallery.presses += 1 }
                Button { objectName: "play-2"; text: "Play"; onClicked: gallery.presses += 10 }
                Button { text: "Icons"; onClicked: gallery.page = 1 }
            }
            Row {
                spacing: 8
                Switch {
                    id: darkSwitch
                    checked: Theme.dark
                    onToggled: Theme.dark = checked
                    Accessible.name: "Dark"
                }
                StyledText { anchors.verticalCenter: darkSwitch.verticalCenter; text: "Dark" }
            }
            TextField {
                objectName: "note"
                width: 300
                placeholderText: "Note"
                Accessible.name: "Note"
            }
            StyledText {
                objectName: "presses"
                textStyle: "textBody"
                text: "Presses: " + gallery.presses
            }
        }
    }

    Item {
        id: icons
        objectName: "icons"
        anchors.fill: parent
        visible: gallery.page === 1

        Column {
            x: 24; y: 20
            spacing: 10
            Heading { text: "Icons" }
            Grid {
                columns: 16
                columnSpacing: 2
                rowSpacing: 6
                Repeater {
                    model: Icons.ids()
                    delegate: Column {
                        width: 94
                        spacing: 4
                        IconView {
                            objectName: "icon:" + modelData
                            anchors.horizontalCenter: parent.horizontalCenter
                            icon: modelData
                            size: 22
                            color: Theme.colors.labelToken
                        }
                        StyledText {
                            width: 94
                            horizontalAlignment: Text.AlignHCenter
                            textStyle: "textCaption"
                            font.pixelSize: 9
                            color: Theme.colors.tertiaryLabelToken
                            text: modelData.replace("sf:", "")
                            elide: Text.ElideMiddle
                        }
                    }
                }
            }
            Heading { text: "Weights ultra-light to black · sizes 9 to 40 · unknown symbol · empty id" }
            Row {
                spacing: 14
                Repeater {
                    model: [Font.Thin, Font.ExtraLight, Font.Light, Font.Normal, Font.Medium, Font.DemiBold, Font.Bold, Font.ExtraBold, Font.Black]
                    delegate: IconView { icon: "sf:mic.fill"; size: 28; weight: modelData; color: Theme.colors.accentToken }
                }
                Repeater {
                    model: [9, 14, 22, 40]
                    delegate: IconView { anchors.bottom: parent.bottom; icon: "sf:waveform"; size: modelData; color: Theme.colors.record }
                }
                IconView { objectName: "icon-unknown"; icon: "sf:square.and.arrow.up"; size: 28; color: Theme.colors.warning }
                Rectangle {
                    width: 30; height: 30
                    color: "transparent"
                    border.color: Theme.colors.separatorStrong
                    IconView { objectName: "icon-empty"; anchors.centerIn: parent; icon: "bogus"; size: 28 }
                }
                IconView { icon: "simple-icons:google"; size: 28 }
            }
        }
    }
}
