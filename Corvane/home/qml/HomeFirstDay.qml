import QtQuick
import Corvane.Design

// The whole page while the library holds no episode: a welcome and the way to the first one.
Item {
    id: firstDay
    objectName: "homeFirstDay"
    property var texts: ({})
    property string problem
    signal start()

    Column {
        anchors.centerIn: parent
        spacing: 14
        IconView {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 34; height: 34
            icon: "sf:mic"
            size: 34
            weight: Font.Light
            color: Theme.colors.tertiaryLabelToken
            Accessible.ignored: true
        }
        StyledText {
            objectName: "firstDayTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: "textLargeTitle"
            color: Theme.colors.labelToken
            text: firstDay.texts.firstDayTitle || ""
        }
        StyledText {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 440
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textStyle: "textBodyLarge"
            color: Theme.colors.secondaryLabelToken
            text: firstDay.texts.firstDayText || ""
        }
        ButtonView {
            objectName: "startFirstEpisode"
            anchors.horizontalCenter: parent.horizontalCenter
            title: firstDay.texts.firstDayStart || ""
            icon: "sf:plus"
            style: "primary"
            size: "large"
            onClicked: firstDay.start()
        }
        StyledText {
            objectName: "firstDayProblem"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: firstDay.problem !== ""
            textStyle: "textCallout"
            color: Theme.colors.destructive
            text: firstDay.problem
        }
    }
}
