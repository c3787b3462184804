#pragma once

#include <QString>

// The texts of the command palette that people read.
namespace Corvane::PaletteTexts {

inline const QString untitledEpisode = QStringLiteral("Untitled episode");
inline const QString exportPlace = QStringLiteral("Export…");
// The open episode's words heard anew by the best model on this computer, as one undo step.
inline const QString transcribeAgain = QStringLiteral("Transcribe again");

inline const QString studio = QStringLiteral("Studio");
inline const QString studioDetail = QStringLiteral("Every episode");
inline const QString newEpisode = QStringLiteral("New episode");
inline const QString newEpisodeDetail = QStringLiteral("Record, plan or bring a file in");
inline const QString postingPlan = QStringLiteral("Posting plan");
inline const QString postingPlanDetail = QStringLiteral("Three weeks of clips after release");
inline const QString brandKit = QStringLiteral("Brand kit");
inline const QString brandKitDetail = QStringLiteral("Colours, type, music and names");
inline const QString settings = QStringLiteral("Settings");
inline const QString settingsDetail = QStringLiteral("The Producer's brain and your microphone");
inline const QString soundCheck = QStringLiteral("Sound check");
inline const QString soundCheckDetail = QStringLiteral("Your mic and your room");
// A show found by its name: the one the studio shows, or another to switch to.
inline const QString currentShowDetail = QStringLiteral("Your show · every episode");
inline const QString otherShowDetail = QStringLiteral("Switch to this show");

// The details of episode places by the stage reached.
inline const QString plan = QStringLiteral("Plan");
inline const QString record = QStringLiteral("Record");
inline const QString edit = QStringLiteral("Edit");
inline const QString mix = QStringLiteral("Mix");
inline const QString package = QStringLiteral("Package");
inline const QString clips = QStringLiteral("Clips");
inline const QString publish = QStringLiteral("Publish");
inline const QString live = QStringLiteral("Live");

// The views.
inline const QString placeholder = QStringLiteral("Ask the Producer or jump anywhere");
inline const QString fieldLabel = QStringLiteral("Ask or jump to");
inline const QString escape = QStringLiteral("esc");
inline const QString goTo = QStringLiteral("Go to");
inline const QString commands = QStringLiteral("Commands");
inline const QString askTheProducer = QStringLiteral("Ask the Producer");
inline const QString toMove = QStringLiteral("↑↓ to move");
inline const QString toOpen = QStringLiteral("↩ to open");
inline const QString producerOn = QStringLiteral("Producer on %1");
inline const QString notSetUp = QStringLiteral("%1 \u00b7 %2");
inline const QString close = QStringLiteral("Close");

}  // namespace Corvane::PaletteTexts
