#pragma once

#include <QString>

// What the publish stage says and how it names the release files.
namespace Corvane::PublishTexts {

// File names in the release folder.
inline const QString cover = QStringLiteral("Cover");
inline const QString showNotes = QStringLiteral("Show notes");
inline const QString untitled = QStringLiteral("Untitled episode");

// The show notes and the chapters of the tag.
inline const QString chapters = QStringLiteral("Chapters");
inline const QString part = QStringLiteral("Part ");
inline const QString episodeLead = QStringLiteral("Episode ");
inline const QString separator = QStringLiteral(" \u00B7 ");
inline const QString numberLead = QStringLiteral("EP ");

// The release time.
inline const QString now = QStringLiteral("Now");
inline const QString today = QStringLiteral("Today \u00B7 ");
inline const QString tomorrow = QStringLiteral("Tomorrow \u00B7 ");

// The state of the files.
inline const QString notMade = QStringLiteral("The files couldn't be made. Check that the disk has room.");
inline const QString notTrashed = QStringLiteral("The earlier folder couldn't be moved to the Trash.");
inline const QString showInFiles = QStringLiteral("Show in Files");
inline const QString openedInFiles = QStringLiteral("Opened in Files");

// The checks before release.
inline const QString loudnessAsMixed = QStringLiteral("Loudness as mixed");
inline const QString loudnessAsk = QStringLiteral("Podcast apps ask for \u221216 LUFS: Mix's Finish for sets it");
inline const QString loudnessStandard = QStringLiteral("Loudness \u221216 LUFS, peak \u22121 dBTP");
inline const QString loudnessStandardDetail = QStringLiteral("The level Apple Podcasts asks for");
inline const QString loudnessLead = QStringLiteral("Loudness ");
inline const QString loudnessTail = QStringLiteral(" LUFS, peak \u22121 dBTP");
inline const QString coverCheck = QStringLiteral("Cover 3000 \u00D7 3000");
inline const QString coverReadable = QStringLiteral("Text readable at 55 px");
inline const QString coverLong = QStringLiteral("A title of six words or fewer reads at 55 px");
inline const QString chaptersCheck = QStringLiteral("Chapters and transcript");
inline const QString noTranscript = QStringLiteral("No transcript yet: Edit makes one");
inline const QString noChapters = QStringLiteral("No chapters yet: Package writes them");
inline const QString oneChapter = QStringLiteral("One chapter, word-timed transcript");
inline const QString chaptersTail = QStringLiteral(" chapters, word-timed transcript");
inline const QString thumbnailCheck = QStringLiteral("YouTube thumbnail 1920 \u00D7 1080");
inline const QString thumbnailDetail = QStringLiteral("Made from the cover");
inline const QString generatedCheck = QStringLiteral("AI video is labelled");
inline const QString generatedDetail = QStringLiteral("Generated cover or scene art carries the label");
inline const QString explicitCheck = QStringLiteral("Explicit content");
inline const QString markedExplicit = QStringLiteral("Marked explicit");
inline const QString markedClean = QStringLiteral("Marked clean");

// The host's site for podcast creators, opened from the host files card.
inline const QString hostSite = QStringLiteral("https://creators.spotify.com/");

}  // namespace Corvane::PublishTexts
