import QtQuick
import QtQuick.Shapes
import Corvane.Design

// A full-width strip with a spinner and a sentence, shown while a screen's work runs.
Rectangle {
    id: strip
    property string text

    implicitHeight: row.implicitHeight + 20
    implicitWidth: row.implicitWidth + 40
    color: Theme.colors.accentSoft

    Accessible.role: Accessible.StaticText
    Accessible.name: words.text

    Row {
        id: row
        x: 20
        y: 10
        spacing: 10
        Shape {
            id: spinner
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                strokeColor: Theme.colors.accentToken
                strokeWidth: 2
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc { centerX: 7; centerY: 7; radiusX: 6; radiusY: 6; startAngle: 0; sweepAngle: 270 }
            }
            RotationAnimator on rotation {
                from: 0; to: 360; duration: 900
                loops: Animation.Infinite
                running: strip.visible
            }
        }
        StyledText {
            id: words
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "textBody"
            text: qsTranslate("Corvane", strip.text)
            color: Theme.colors.labelToken
        }
    }
}
