import QtQuick
import Corvane.Design

// The welcome screen's introduction: the mark, the headline, the paragraph and three points,
// each entering on its own.
Item {
    id: intro
    required property var texts

    component Point: Enter {
        id: point
        property string icon
        property string sentence
        preset: "fadeUp"
        width: pointRow.implicitWidth
        height: pointRow.implicitHeight
        Row {
            id: pointRow
            spacing: 12
            Item {
                width: 22; height: 22
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
                IconView {
                    anchors.centerIn: parent
                    width: 15; height: 15
                    icon: point.icon
                    size: 15
                    color: Theme.colors.accentToken
                }
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: "textBodyLarge"
                color: Theme.colors.labelToken
                text: point.sentence
            }
        }
    }

    Column {
        objectName: "introColumn"
        x: 72
        width: parent.width - 144
        anchors.verticalCenter: parent.verticalCenter
        spacing: 26

        Enter {
            preset: "pop"
            delay: 0.05
            width: 52; height: 52
            Rectangle {
                objectName: "mark"
                width: 52; height: 52
                radius: 26
                color: Theme.colors.cream
                Accessible.ignored: true
                IconView {
                    anchors.centerIn: parent
                    width: 22; height: 22
                    icon: "sf:waveform"
                    size: 22
                    weight: Font.DemiBold
                    color: Theme.colors.onCream
                }
            }
        }
        Enter {
            preset: "blur"
            delay: 0.12
            width: parent.width
            height: headline.implicitHeight
            StyledText {
                id: headline
                objectName: "headline"
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: "textDisplay"
                color: Theme.colors.labelToken
                text: intro.texts.headline
            }
        }
        Enter {
            preset: "fadeUp"
            delay: 0.22
            width: Math.min(520, parent.width)
            height: paragraph.implicitHeight
            StyledText {
                id: paragraph
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: "textBodyLarge"
                color: Theme.colors.secondaryLabelToken
                text: intro.texts.paragraph
            }
        }
        Column {
            objectName: "points"
            spacing: 14
            Point { icon: "sf:waveform"; sentence: intro.texts.pointSound; delay: 0.32 }
            Point { icon: "sf:text.cursor"; sentence: intro.texts.pointWords; delay: 0.38 }
            Point { icon: "sf:film.stack"; sentence: intro.texts.pointClips; delay: 0.44 }
        }
    }
}
