import QtQuick
import QtQuick.Controls.Basic
import Corvane.Design

// The e-mail, password and code form of the sign-in card: its fields write the welcome model,
// its buttons run the model's operations, and its shape follows the model's mode. The status
// line is the card's.
Column {
    id: form
    required property QtObject welcome
    readonly property var texts: welcome.texts
    readonly property bool codeStep: welcome.mode === "code"
    spacing: 8

    component Field: TextField {
        id: field
        property string label
        width: 340
        topPadding: 9; bottomPadding: 9; leftPadding: 12; rightPadding: 12
        font: TypeScale.font("textBody")
        color: Theme.colors.labelToken
        placeholderTextColor: Theme.colors.tertiaryLabelToken
        selectionColor: Theme.colors.accentSoft
        selectedTextColor: Theme.colors.labelToken
        Accessible.name: label
        background: Rectangle {
            radius: 10
            color: Theme.colors.surfaceRaised
            antialiasing: true
        }
        // Return in any field submits; focus does not move on.
        onAccepted: form.welcome.pressSubmit()
    }
    component Problem: StyledText {
        property string problem
        visible: problem !== ""
        text: problem
        textStyle: "textCallout"
        color: Theme.colors.destructive
    }

    StyledText {
        objectName: "codeLine"
        visible: form.codeStep
        width: 340
        wrapMode: Text.Wrap
        textStyle: "textCallout"
        color: Theme.colors.secondaryLabelToken
        text: form.texts.codeLine
    }
    Field {
        objectName: "codeField"
        visible: form.codeStep
        label: form.texts.codeLabel
        placeholderText: form.texts.codePrompt
        inputMethodHints: Qt.ImhDigitsOnly
        text: form.welcome.code
        onTextEdited: form.welcome.code = text
    }
    Field {
        objectName: "emailField"
        visible: !form.codeStep
        label: form.texts.emailLabel
        placeholderText: form.texts.emailPrompt
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        text: form.welcome.email
        onTextEdited: form.welcome.email = text
    }
    Problem {
        objectName: "emailProblem"
        problem: form.codeStep ? "" : form.welcome.emailProblem
    }
    Field {
        objectName: "passwordField"
        visible: !form.codeStep
        label: form.texts.passwordLabel
        placeholderText: form.welcome.passwordPrompt
        echoMode: TextInput.Password
        inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        text: form.welcome.password
        onTextEdited: form.welcome.password = text
    }
    Problem {
        objectName: "passwordProblem"
        problem: form.codeStep ? "" : form.welcome.passwordProblem
    }

    Item { width: 1; height: 4 }
    Row {
        objectName: "buttonRow"
        spacing: 8
        ButtonView {
            objectName: "primaryButton"
            anchors.verticalCenter: parent.verticalCenter
            title: form.welcome.primaryTitle
            style: "secondary"
            size: "regular"
            enabled: !form.welcome.working
            opacity: enabled ? 1 : 0.5
            onClicked: if (enabled) form.welcome.pressSubmit()
        }
        ButtonView {
            objectName: "forgotButton"
            visible: form.welcome.mode === "signIn"
            anchors.verticalCenter: parent.verticalCenter
            title: form.texts.forgotPassword
            style: "ghost"
            size: "small"
            onClicked: form.welcome.pressSendPasswordReset()
        }
        ButtonView {
            objectName: "newCodeButton"
            visible: form.codeStep
            anchors.verticalCenter: parent.verticalCenter
            title: form.texts.sendNewCode
            style: "ghost"
            size: "small"
            onClicked: form.welcome.pressSendCode()
        }
    }
    ButtonView {
        objectName: "modeLink"
        title: form.welcome.linkTitle
        style: "ghost"
        size: "small"
        onClicked: form.welcome.pressSwitchMode()
    }
}
