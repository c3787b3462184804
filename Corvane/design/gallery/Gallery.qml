import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Corvane.Design

// Every colour token, text style, tone, icon and shared component of the design system, on
// three pages.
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
    // Two passes: a state kept from step to step at 64 × 64 texels, and a quarter-size pass that
    // reads it; the final draw shows the second.
    readonly property var trailGraph: ({
        vertex: "graphVertex", fragment: "trailShow", rate: 60, slots: 43,
        passes: [{ function: "trailSimulate", texels: [64, 64], state: true, everyStep: true },
                 { function: "trailSpread", scale: 0.25 }]
    })

    // One pass at half size that reads the effect's image; the final draw shows it.
    readonly property var imageGraph: ({
        vertex: "graphVertex", fragment: "imageShow", slots: 41,
        passes: [{ function: "imageRead", scale: 0.5 }]
    })

    // A text field in the design's colours, light and dark.
    component Field: TextField {
        color: Theme.colors.labelToken
        placeholderTextColor: Theme.colors.tertiaryLabelToken
        background: Rectangle {
            implicitHeight: 28
            radius: 6
            color: Theme.colors.surfaceRaised
            border.width: 1
            border.color: Theme.colors.separatorStrong
        }
    }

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
                Button { text: "Components"; onClicked: gallery.page = 2 }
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
            Field {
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
                IconView { objectName: "icon-unknown"; icon: "sf:no.such.symbol"; size: 28; color: Theme.colors.warning }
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

    Item {
        id: components
        objectName: "components"
        anchors.fill: parent
        visible: gallery.page === 2
        property int reactions: 0

        Column {
            x: 24; y: 20
            spacing: 10
            Heading { text: "Buttons · six styles, three sizes" }
            Repeater {
                model: ["primary", "secondary", "ghost", "accent", "record", "destructive"]
                delegate: Row {
                    id: styleRow
                    required property string modelData
                    spacing: 10
                    Repeater {
                        model: ["small", "regular", "large"]
                        delegate: ButtonView {
                            required property string modelData
                            anchors.verticalCenter: parent.verticalCenter
                            objectName: "button:" + styleRow.modelData + ":" + modelData
                            style: styleRow.modelData
                            size: modelData
                            icon: "sf:plus"
                            title: "Add a source"
                            onClicked: gallery.presses += 1
                        }
                    }
                    ButtonView {
                        anchors.verticalCenter: parent.verticalCenter
                        objectName: "buttonPlain:" + styleRow.modelData
                        style: styleRow.modelData
                        size: "regular"
                        title: "Stop"
                    }
                }
            }
            Heading { text: "Width rules · hug · fixed 80 · range min 160 · fill 300" }
            Row {
                spacing: 10
                ButtonView { objectName: "buttonHug"; style: "secondary"; title: "Cancel" }
                ButtonView { objectName: "buttonFixed"; style: "secondary"; title: "A title too long for it"; rootWidth: 80 }
                ButtonView { objectName: "buttonRange"; style: "secondary"; title: "Cancel"; rootWidth: ({ min: 160 }) }
            }
            ButtonView { objectName: "buttonFill"; style: "accent"; icon: "sf:waveform"; title: "Record"; rootWidth: "fill"; offeredWidth: 300 }
            ButtonView { objectName: "buttonDisabled"; style: "primary"; title: "Disabled, dimmed by its screen"; enabled: false; opacity: 0.4 }

            Item { width: 1; height: 6 }
            Heading { text: "Motion · enter · react · loop" }
            Row {
                spacing: 18
                Repeater {
                    model: ["fade", "fadeUp", "pop", "blur", "fromLeading"]
                    delegate: Enter {
                        required property string modelData
                        required property int index
                        preset: modelData
                        delay: index * 0.2
                        Tag { label: modelData; tone: "accent" }
                    }
                }
            }
            Row {
                spacing: 18
                React {
                    preset: "bounce"
                    value: components.reactions
                    ButtonView { objectName: "reactButton"; style: "secondary"; size: "small"; title: "Bounce"; onClicked: components.reactions += 1 }
                }
                React { preset: "shake"; value: components.reactions; Tag { label: "shake"; tone: "warning" } }
                React { preset: "spin"; value: components.reactions; IconView { icon: "sf:gearshape"; size: 18 } }
                Repeater {
                    model: ["pulse", "breathe", "spin", "shimmer", "float", "wiggle"]
                    delegate: Loop {
                        required property string modelData
                        preset: modelData
                        Tag { label: modelData; tone: "neutral" }
                    }
                }
            }
            Heading { text: "Shader fills · running · two-pass graph, still at 0.5 s · following the pointer · refused" }
            Row {
                spacing: 12
                ShaderFill {
                    objectName: "shaderRunning"
                    width: 150; height: 100
                    speed: 0.25
                    effect: ({ function: "aurora", period: 1, pointer: true,
                               values: [Theme.colors.bg, Theme.colors.ambientBlue, Theme.colors.ambientTeal, Qt.vector2d(0.9, 1.5)] })
                }
                ShaderFill {
                    objectName: "graphStill"
                    width: 100; height: 100
                    still: 0.5
                    speed: 0
                    effect: ({ period: 8, values: [Qt.vector2d(0.01, 1), Qt.rgba(0, 1, 0.5, 1)], graph: gallery.trailGraph })
                }
                ShaderFill {
                    objectName: "graphRunning"
                    width: 100; height: 100
                    speed: 1
                    effect: ({ period: 8, pointer: true, values: [Qt.vector2d(0.03, 0.97), Theme.colors.accentToken], graph: gallery.trailGraph })
                }
                Column {
                    spacing: 4
                    ShaderGraphFill {
                        id: refused
                        objectName: "graphRefused"
                        width: 100; height: 60
                        graph: ({ fragment: "trailShow", passes: [], slots: 41 })
                        values: [1]
                    }
                    StyledText { width: 150; textStyle: "textCaption"; wrapMode: Text.Wrap; color: Theme.colors.warning; text: refused.error }
                }
            }
            Heading { text: "Shader fills · the pointer's trail · an image in one pass · an image in a graph" }
            Row {
                spacing: 12
                ShaderFill {
                    objectName: "shaderTrail"
                    width: 150; height: 100
                    speed: 0
                    effect: ({ function: "aurora", period: 1, pointer: true,
                               values: [Theme.colors.bg, Theme.colors.ambientBlue, Theme.colors.ambientTeal, Qt.vector2d(0.5, 60)] })
                }
                ShaderFill {
                    objectName: "shaderImage"
                    width: 60; height: 60
                    speed: 0
                    effect: ({ function: "imageTint", period: 1, image: "image://gallery/halves",
                               values: [Qt.rgba(0, 1, 0, 1), 0.5] })
                }
                ShaderFill {
                    objectName: "graphImage"
                    width: 60; height: 60
                    speed: 0
                    effect: ({ period: 1, image: "image://gallery/halves", graph: gallery.imageGraph })
                }
            }
            Heading { text: "A running fill in a scroll view: it stops once less than half of it shows" }
            Flickable {
                objectName: "scroller"
                width: 150; height: 60
                clip: true
                contentWidth: width
                contentHeight: 180
                ShaderFill {
                    objectName: "shaderScrolled"
                    width: 150; height: 60
                    speed: 0.25
                    effect: ({ function: "aurora", period: 1,
                               values: [Theme.colors.bg, Theme.colors.ambientTeal, Theme.colors.ambientBlue, Qt.vector2d(0.9, 0)] })
                }
            }
            Row {
                spacing: 8
                Switch {
                    id: reduceSwitch
                    checked: Motion.reduceMotion
                    onToggled: Motion.reduceMotion = checked
                    Accessible.name: "Reduce motion"
                }
                StyledText { anchors.verticalCenter: reduceSwitch.verticalCenter; text: "Reduce motion" }
            }
        }

        Column {
            x: 650; y: 20
            width: 440
            spacing: 10
            Heading { text: "Destination rows" }
            DestinationRow {
                objectName: "destinationReady"
                width: parent.width
                name: "Podcast host"
                icon: "sf:dot.radiowaves.left.and.right"
                detail: "Publishes to your feed"
                status: "Ready"
                ready: true
                onOpen: gallery.presses += 1
            }
            DestinationRow {
                objectName: "destinationWaiting"
                width: parent.width
                name: "A video account with a long name that has to wrap onto a second line"
                icon: "sf:play.rectangle"
                detail: "Sign in again to post, the account's access ran out a while ago and must be renewed"
                status: "Not connected"
                ready: false
            }
            Heading { text: "Form choices · chosen · plain · wide" }
            Row {
                spacing: 6
                property string chosen: "Weekly"
                id: choices
                Repeater {
                    model: ["Daily", "Weekly", "Monthly"]
                    delegate: FormChoice {
                        required property string modelData
                        required property int index
                        objectName: "choice:" + modelData
                        title: modelData
                        wide: index === 2
                        chosen: choices.chosen === modelData
                        onChoose: choices.chosen = modelData
                    }
                }
            }
            Heading { text: "Chips · off · on" }
            Row {
                spacing: 6
                Chip { objectName: "chipOff"; label: "Music"; accessibility: "Show music"; on: false; onClicked: on = !on }
                Chip { objectName: "chipOn"; label: "Voices"; accessibility: "Show voices"; on: true; onClicked: on = !on }
            }
            Heading { text: "E-mail check" }
            Row {
                spacing: 8
                Field { id: mail; objectName: "mail"; width: 260; placeholderText: "name@example.com"; Accessible.name: "E-mail" }
                StyledText {
                    objectName: "mailVerdict"
                    anchors.verticalCenter: mail.verticalCenter
                    textStyle: "textCallout"
                    color: Components.isEmail(mail.text) ? Theme.colors.success : Theme.colors.warning
                    text: Components.isEmail(mail.text) ? "Looks right" : "Not an e-mail address"
                }
            }
        }

        Column {
            x: 1130; y: 20
            width: 440
            spacing: 10
            Heading { text: "Shadows · panel · popover · glow" }
            Row {
                spacing: 40
                topPadding: 20
                bottomPadding: 30
                Rectangle {
                    objectName: "shadowPanel"
                    width: 110; height: 80; radius: 14
                    color: Theme.colors.surfaceRaised
                    ShadowPanel { corner: 14 }
                }
                Rectangle {
                    objectName: "shadowPopover"
                    width: 110; height: 80; radius: 14
                    color: Theme.colors.surfaceRaised
                    ShadowPopover { corner: 14 }
                }
                Rectangle {
                    objectName: "shadowGlow"
                    y: 30
                    width: 20; height: 20; radius: 10
                    color: Theme.colors.accentToken
                    ShadowGlow { corner: 10 }
                }
            }
            Heading { text: "Glass · rounded 22 · capsule · capsule on surface" }
            Item {
                width: 440; height: 250
                Item {
                    objectName: "glassRounded"
                    x: 40; y: 60
                    width: 200; height: 150
                    ViewGlass { anchors.fill: parent; radius: 22; lightSpace: gallery.contentItem }
                    StyledText { x: 16; y: 14; textStyle: "textHeadline"; text: "Producer" }
                }
                Item {
                    objectName: "glassCapsule"
                    x: 260; y: 60
                    width: 150; height: 36
                    ViewGlass { anchors.fill: parent; capsule: true; lightSpace: gallery.contentItem }
                    StyledText { anchors.centerIn: parent; textStyle: "textCallout"; text: "Ask or jump to" }
                }
                Item {
                    objectName: "glassSurface"
                    x: 260; y: 130
                    width: 150; height: 36
                    ViewGlass { anchors.fill: parent; capsule: true; surface: "surface"; lightSpace: gallery.contentItem }
                    StyledText { anchors.centerIn: parent; textStyle: "textCallout"; text: "2 selected" }
                }
            }
        }
    }
}
