import QtQuick
import Corvane.Design
import Corvane.Navigation

// Where a hosted job would start while nobody is signed in: one sentence that it needs an
// account and a "Sign in" button that opens the account's sign-in in settings; without a hosted
// service in this copy, the sentence says so and there is nothing to press. It shows only while
// nobody is signed in, so a place can put it where its hosted control would be:
//   NeedsAccount { width: parent.width; what: texts.rebuildNeedsAccount }
// `what` names what needs the account ("Rebuilding your voice"), so the sentence says it.
Rectangle {
    id: note
    objectName: "needsAccount"
    property QtObject router: Navigation.router
    property string what: ""
    readonly property QtObject session: router ? router.session : null
    readonly property bool hosted: session ? session.hasHostedService : false
    readonly property var texts: Navigation.texts

    visible: session ? !session.isSignedIn : false
    implicitWidth: icon.width + 10 + sentence.implicitWidth + (hosted ? 12 + signIn.implicitWidth : 0) + 24
    implicitHeight: Math.max(sentence.implicitHeight, hosted ? signIn.implicitHeight : 0) + 16
    radius: 10
    color: Theme.colors.fillSubtle
    antialiasing: true

    IconView {
        id: icon
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 14; height: 14
        icon: "sf:person.crop.circle"
        size: 14
        color: Theme.colors.secondaryLabelToken
        Accessible.ignored: true
    }
    StyledText {
        id: sentence
        objectName: "needsAccountText"
        x: icon.x + icon.width + 10
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, note.width - x - 12 - (note.hosted ? signIn.width + 12 : 0))
        wrapMode: Text.Wrap
        textStyle: "textCallout"
        color: Theme.colors.labelToken
        text: Navigation.needsAccountText(note.what, note.hosted)
    }
    ButtonView {
        id: signIn
        objectName: "needsAccountSignIn"
        visible: note.hosted
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        title: note.texts.signIn
        style: "secondary"
        size: "small"
        onClicked: note.router.askSignIn()
    }
}
