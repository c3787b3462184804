/*
 * Keeps the wording of the account screens in one place, apart from the code that shows it. Each
 * text is an inline constant, so all sources that include this header share one object, and
 * QStringLiteral lays the characters out at compile time. Some facts, such as the shortest
 * password and the length of the code, are stated in more than one text and have to be changed
 * together.
 */
#pragma once

#include <QString>

// Texts of the welcome screen, the sign-in card and the e-mail form.
namespace Corvane::AccountTexts {

// These ask for a correction of one field, the email or the password.
inline const QString enterEmail = QStringLiteral("Enter your email");
inline const QString notAnEmail = QStringLiteral("This doesn't look like an email");
inline const QString enterPassword = QStringLiteral("Enter your password");
// The same minimum stands in newPasswordPrompt; a change to one needs the other.
inline const QString shortPassword = QStringLiteral("Use 8 or more characters");

inline const QString codeSent = QStringLiteral("A new code is on its way.");
// Worded with "if", so the same text is true whether or not the address has an account and does
// not tell which.
inline const QString resetSent =
    QStringLiteral("If an account uses this address, a link to choose a new password is on its way.");
// The reset link goes to the address in the form, so an empty field has to be filled first.
inline const QString resetNeedsEmail = QStringLiteral("Write your email first, then ask for the link.");

// This one points at the user's own connection, while the next one puts the cause at the service
// and asks only for patience.
inline const QString offline = QStringLiteral("You're offline. Connect to the internet and try again.");
inline const QString unreachable =
    QStringLiteral("Corvane's hosted service can't be reached right now. Try again in a little while.");
inline const QString tooManyTries =
    QStringLiteral("That's a lot of tries in a short time. Wait a few minutes, then try again.");
// Names the pair, not the half that was wrong, and offers the reset as the other way on.
inline const QString noMatch = QStringLiteral("That email and password don't match. Try again, or reset the password.");
inline const QString hasAccount = QStringLiteral("That address already has an account. Sign in with its password.");
inline const QString weakPassword = QStringLiteral("Choose another password: that one is too common or too short.");
// A mismatch can be mended by typing the newest code; the text after it is for a code past use,
// where only a new one helps.
inline const QString wrongCode = QStringLiteral("That code doesn't match. Check the newest email, or send a new code.");
inline const QString codeGone = QStringLiteral("That code no longer works. Send a new code.");
// Names no cause, so it can stand for a failure that none of the more precise texts describes.
inline const QString didNotGoThrough = QStringLiteral("That didn't go through. Try again.");
// The literals join into one text, so the space that ends the first part keeps "Keys" and
// "(Seahorse)" apart. It names the remedy as well, since signing in again does not help while the
// keyring stays locked.
inline const QString keyringRefused = QStringLiteral(
    "Your desktop's keyring couldn't keep this sign-in. Unlock it, or make a default keyring in Passwords and Keys "
    "(Seahorse) or KWallet, then sign in again.");

// The sign-in card.
inline const QString headingSignIn = QStringLiteral("Sign in to open your studio");
inline const QString headingCreate = QStringLiteral("Create your account");
inline const QString headingCode = QStringLiteral("Confirm your email");
// Promises that recordings stay on the computer; localLine says the same of episodes, so the two
// should keep agreeing.
inline const QString explanation = QStringLiteral(
    "One account keeps your shows together on every computer you use. Your recordings stay on this computer.");
// Local use, under the form; and the card of a copy without a hosted service.
inline const QString useLocally = QStringLiteral("Use Corvane on this computer");
inline const QString localLine =
    QStringLiteral("Your episodes stay on this computer; the hosted features need an account.");
inline const QString headingLocal = QStringLiteral("Open your studio");
// Takes the place of an invitation to sign in, as such a copy has no service to sign in to.
inline const QString noHostedService = QStringLiteral("This copy of Corvane has no hosted service set up.");
// Where the terms are: a placeholder under ".invalid", as every address of this copy is.
inline const QString legal =
    QStringLiteral("By continuing you agree to the terms and the privacy summary at corvane.invalid/\u2060legal.");

// The e-mail form.
inline const QString codeLine =
    QStringLiteral("Enter the 6-digit code we sent to your inbox. It shows the address is yours.");
inline const QString codeLabel = QStringLiteral("Code");
// The length is also stated in codeLine, which has to change with it.
inline const QString codePrompt = QStringLiteral("6-digit code");
inline const QString emailLabel = QStringLiteral("Email");
inline const QString emailPrompt = QStringLiteral("you@example.com");
inline const QString passwordLabel = QStringLiteral("Password");
// For choosing a password, so it states the rule; passwordPrompt, for an existing one, does not.
inline const QString newPasswordPrompt = QStringLiteral("8 or more characters");
inline const QString passwordPrompt = QStringLiteral("Password");
inline const QString signIn = QStringLiteral("Sign in");
inline const QString createAccount = QStringLiteral("Create account");
inline const QString confirm = QStringLiteral("Confirm");
inline const QString forgotPassword = QStringLiteral("Forgot password?");
inline const QString sendNewCode = QStringLiteral("Send a new code");
// The link names follow the form the link stands on, not the one it leads to: linkSignIn offers to
// create an account, and linkCreate leads back to signing in.
inline const QString linkSignIn = QStringLiteral("New here? Create an account");
inline const QString linkCreate = QStringLiteral("I already have an account");
inline const QString linkCode = QStringLiteral("Use another address");

// The welcome introduction.
inline const QString headline = QStringLiteral("A studio that does the work around the talking.");
// Each part but the last ends in a space, because the literals are joined with nothing between
// them.
inline const QString paragraph = QStringLiteral(
    "Record, or bring a recording from anywhere. Edit by editing the words, get studio sound in one click, then "
    "cover, clips and release. You stay the voice and the judgement.");
inline const QString pointSound = QStringLiteral("Studio sound in one click, still your voice");
inline const QString pointWords = QStringLiteral("Edit the audio by editing the words");
inline const QString pointClips = QStringLiteral("Any sentence becomes a Reel, a Short or a TikTok");

// The signed-in row.
inline const QString signedInAs = QStringLiteral("Signed in as ");
inline const QString signOut = QStringLiteral("Sign out");

}  // namespace Corvane::AccountTexts
