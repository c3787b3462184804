#pragma once

#include <QString>

// The texts of the transcript editor that people read.
namespace Corvane::TranscriptTexts {

// A library sound whose starter is not known.
inline const QString sound = QStringLiteral("Sound");
// The caption line above the words.
inline const QString transcribed = QStringLiteral("Transcribed");
// The speaker of a track that carries several, before its number.
inline const QString voice = QStringLiteral("Voice ");
inline const QString laughKept = QStringLiteral("laugh, kept");
inline const QString cough = QStringLiteral("cough");
inline const QString retake = QStringLiteral("Retake");
// Follows the pause's length in seconds with one decimal.
inline const QString pause = QStringLiteral(" s pause");
// The text view as accessibility names it.
inline const QString transcript = QStringLiteral("Transcript");

// The marks bar.
inline const QString marked = QStringLiteral("Marked");
inline const QString removed = QStringLiteral("Removed");
inline const QString showAll = QStringLiteral("Show all");
inline const QString retakes = QStringLiteral(" retakes");
inline const QString coughs = QStringLiteral(" coughs");
inline const QString longPauses = QStringLiteral(" long pauses");
inline const QString fillers = QStringLiteral(" fillers");
inline const QString markers = QStringLiteral(" markers");
// The same after a count of one.
inline const QString oneRetake = QStringLiteral(" retake");
inline const QString oneCough = QStringLiteral(" cough");
inline const QString oneLongPause = QStringLiteral(" long pause");
inline const QString oneFiller = QStringLiteral(" filler");
inline const QString oneMarker = QStringLiteral(" marker");
inline const QString retakesOnly = QStringLiteral("Showing retakes only");
inline const QString coughsOnly = QStringLiteral("Showing coughs only");
inline const QString pausesOnly = QStringLiteral("Showing long pauses only");
inline const QString fillersOnly = QStringLiteral("Showing fillers only");
inline const QString markersOnly = QStringLiteral("Showing markers only");

// The selection bar.
inline const QString makeClip = QStringLiteral("Make a clip");
inline const QString cut = QStringLiteral("Cut");
inline const QString reRecord = QStringLiteral("Re-record");
inline const QString addSound = QStringLiteral("Add a sound here");
inline const QString restore = QStringLiteral("Restore");

}  // namespace Corvane::TranscriptTexts
