#pragma once

#include <QString>

// The texts of the navigation area that people read: stage titles, page titles, control labels
// and the launch and quit reports.
namespace Corvane::NavigationTexts {

inline const QString plan = QStringLiteral("Plan");
inline const QString record = QStringLiteral("Record");
inline const QString edit = QStringLiteral("Edit");
inline const QString mix = QStringLiteral("Mix");
inline const QString package = QStringLiteral("Package");
inline const QString clips = QStringLiteral("Clips");
inline const QString publish = QStringLiteral("Publish");

inline const QString studio = QStringLiteral("Studio");
inline const QString newEpisode = QStringLiteral("New episode");
inline const QString postingPlan = QStringLiteral("Posting plan");
inline const QString brandKit = QStringLiteral("Brand kit");
inline const QString settings = QStringLiteral("Settings");
inline const QString welcome = QStringLiteral("Welcome");
inline const QString soundCheck = QStringLiteral("Sound check");

inline const QString hideProducer = QStringLiteral("Hide Producer");
inline const QString showProducer = QStringLiteral("Show Producer");
inline const QString askOrJump = QStringLiteral("Ask or jump to…");

// The menu commands and their menus.
inline const QString newEpisodeCommand = QStringLiteral("New Episode");
inline const QString undo = QStringLiteral("Undo");
inline const QString redo = QStringLiteral("Redo");
inline const QString splitAtPlayhead = QStringLiteral("Split at Playhead");
inline const QString duplicate = QStringLiteral("Duplicate");
inline const QString askOrJumpTo = QStringLiteral("Ask or Jump To…");
inline const QString exportCommand = QStringLiteral("Export…");
inline const QString checkForUpdates = QStringLiteral("Check for Updates…");
inline const QString quit = QStringLiteral("Quit");
// What "Check for Updates…" found, a title and a sentence with how to get a newer version (%1 the
// installed version, %2 the one apt would bring, or the reason apt could not be asked).
inline const QString updatesAskingTitle = QStringLiteral("Checking for updates");
inline const QString updatesAsking = QStringLiteral("Asking apt which versions of Corvane it knows…");
inline const QString updatesNotPackagedTitle = QStringLiteral("Not installed from the package");
inline const QString updatesNoRepositoryTitle = QStringLiteral("No updates through apt");
inline const QString updatesUpToDateTitle = QStringLiteral("Corvane %1 is the newest");
inline const QString updatesNewerTitle = QStringLiteral("Corvane %1 is available");  // the newer version
inline const QString updatesUnknownTitle = QStringLiteral("apt could not be asked");
inline const QString updatesNotPackaged = QStringLiteral(
    "This Corvane was not installed from its Debian package, so apt does not update it. The package and its "
    "updates come from Corvane's apt repository.");
inline const QString updatesNoRepository = QStringLiteral(
    "Corvane %1 was installed from a package file, and none of the sources apt reads offers Corvane, so apt "
    "brings no newer version. To get updates, add Corvane's apt repository (its key and its sources file), then "
    "run: sudo apt update && sudo apt upgrade");
inline const QString updatesUpToDate = QStringLiteral(
    "Corvane %1 is installed: the newest version apt knows of. apt learns of newer ones when its lists are "
    "updated (sudo apt update).");
inline const QString updatesNewer = QStringLiteral(
    "Corvane %1 is installed, and apt knows of a newer version, %2. To install it: sudo apt upgrade (or the "
    "desktop's software updater), then start Corvane again.");
inline const QString updatesUnknown = QStringLiteral("apt could not be asked which versions of Corvane it knows: %1");
// Why apt could not be asked (%1 the program, or its exit status).
inline const QString updatesNotStarted = QStringLiteral("%1 could not be started");
inline const QString updatesNoAnswer = QStringLiteral("%1 did not answer");
inline const QString updatesFailed = QStringLiteral("apt-cache policy ended with status %1");
inline const QString updatesNotInstalled = QStringLiteral("apt lists no installed corvane package");
inline const QString updatesClose = QStringLiteral("OK");
inline const QString applicationMenu = QStringLiteral("Corvane");
inline const QString fileMenu = QStringLiteral("File");
inline const QString editMenu = QStringLiteral("Edit");
inline const QString viewMenu = QStringLiteral("View");
inline const QString menuLabel = QStringLiteral("Menu");
// The brand-kit changes as the undo titles name them ("Undo Colours").
inline const QString brandColours = QStringLiteral("Colours");
inline const QString brandType = QStringLiteral("Type");
inline const QString brandMusic = QStringLiteral("Music");
inline const QString brandNames = QStringLiteral("Names");

// The window's own buttons.
inline const QString closeWindow = QStringLiteral("Close");
inline const QString minimiseWindow = QStringLiteral("Minimise");
inline const QString zoomWindow = QStringLiteral("Maximise");
inline const QString restoreWindow = QStringLiteral("Restore");

// Where a hosted job needs an account and nobody is signed in.
inline const QString needsAccount = QStringLiteral("This needs a Corvane account: sign in to use it.");
inline const QString noHostedService =
    QStringLiteral("This needs a Corvane account, and this copy of Corvane has no hosted service set up.");
// The same, saying what needs it ("Rebuilding your voice needs…").
inline const QString thingNeedsAccount = QStringLiteral("%1 needs a Corvane account: sign in to use it.");
inline const QString thingNoHostedService =
    QStringLiteral("%1 needs a Corvane account, and this copy of Corvane has no hosted service set up.");
inline const QString signIn = QStringLiteral("Sign in");

// The sound check until its own screen exists.
inline const QString skipSoundCheck = QStringLiteral("Skip for now");

// Launch options that were given a value they cannot use; %1 is the option, %2 the value.
inline const QString ignoredOption = QStringLiteral("Ignored %1 %2: it needs a finite number above zero");

// The quit that waits too long.
inline const QString stillRunning = QStringLiteral("Still finishing: %1");
inline const QString stillSaving = QStringLiteral("Still writing episode saves…");
inline const QString quitAnyway = QStringLiteral("Quit anyway");

// The line the automation driver reads where files would be shown in the file manager.
inline constexpr char driveShown[] = "drive shown in the file manager ";
// The line it reads where the studio's alert would sound.
inline constexpr char driveBeeped[] = "drive beeped";

}  // namespace Corvane::NavigationTexts
