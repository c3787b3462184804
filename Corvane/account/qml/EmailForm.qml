import QtQuick
import QtQuick.Controls.Basic
import Corvane.Design
import Corvane.Account

// The e-mail, password and code form of the sign-in card: its fields write the welcome model,
// its buttons run the model's operations, and its shape follows the model's mode. The status
// line is the card's. Its fields fill the form's width (340 points unless it is given another).
Column {
    id: form
    width: 340
    required property QtObject welcome
    readonly property var texts: welcome.texts
    readonly property bool codeStep: welcome.mode === "code"
    spacing: 8

    function focusAddress() {
        (codeStep ? codeField : emailField).forceActiveFocus()
    }

    component Field: TextField {
        id: field
        property string label
        width: form.width
        topPadding: 9; bottomPadding: 9; leftPadding: 12; rightPadding: 12
        font: TypeScale.font("textBody")
        color: Theme.colors.labelToken
        placeholderTextColor: Theme.colors.tertiaryLabelToken
        selectionColor: Theme.colors.accentSoft
        selectedTextColor: Theme.colors.labelToken
        Accessible.name: label
        // The field's own edge keeps it apart from a card that is nearly its colour (the light
        // glass); the typing field's edge takes the accent.
        background: Rectangle {
            radius: 10
            color: Theme.colors.surfaceRaised
            border.width: 1
            border.color: field.activeFocus ? Theme.colors.accentToken : Theme.colors.separatorStrong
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
        width: form.width
        wrapMode: Text.Wrap
        textStyle: "textCallout"
        color: Theme.colors.secondaryLabelToken
        text: form.texts.codeLine
    }
    Field {
        id: codeField
        objectName: "codeField"
        visible: form.codeStep
        label: form.texts.codeLabel
        placeholderText: form.texts.codePrompt
        inputMethodHints: Qt.ImhDigitsOnly
        text: form.welcome.code
        onTextEdited: form.welcome.code = text
    }
    Field {
        id: emailField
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
        id: passwordField
        objectName: "passwordField"
        visible: !form.codeStep
        label: form.texts.passwordLabel
        placeholderText: form.welcome.passwordPrompt
        echoMode: TextInput.Password
        inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        text: form.welcome.password
        onTextEdited: form.welcome.password = text
    }
    // A field that hides its text is named for assistive technology here, and read as bullets.
    SecretField {
        field: passwordField
        name: passwordField.label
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
