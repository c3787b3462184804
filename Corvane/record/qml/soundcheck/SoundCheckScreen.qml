import QtQuick
import Corvane.Design
import Corvane.Navigation
import Corvane.Record

// The sound check over the whole window: its title, the steps and the check panel on the window
// light, over a model of its own for as long as the screen shows. Shown: the microphones are read
// and the meter opens; gone or finished: the check is cancelled and the microphone let go.
Item {
    id: screen
    objectName: "soundCheckScreen"
    property AppRouter router

    SoundCheckData {
        id: check
        router: screen.router
    }
    // Once the window has handed over its router, so the stored result can choose the microphone.
    Component.onCompleted: Qt.callLater(check.appear)
    Component.onDestruction: check.leave()
    function finish() {
        check.leave()
        if (screen.router) screen.router.goHome()
    }

    WindowLight { anchors.fill: parent }
    StyledText {
        objectName: "soundCheckTitle"
        width: parent.width
        height: 44
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textStyle: "textHeadline"
        color: Theme.colors.secondaryLabelToken
        text: Navigation.texts.soundCheck
    }
    Row {
        x: 8
        y: 44
        width: parent.width - 16
        height: parent.height - 52
        spacing: 8
        CheckSteps { height: parent.height; measured: check.heardVoice }
        CheckPanel {
            width: parent.width - 268
            height: parent.height
            check: check
            onFinish: screen.finish()
        }
    }
}
