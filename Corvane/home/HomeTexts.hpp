/*
 * Holds the home page's English wording as shared constants, some whole and some as pieces to be
 * joined or filled in. Spaces at the ends of a piece are part of it, since joining adds none.
 * Pieces with %1 or %2 are patterns for QString::arg, and counted things have a separate wording
 * for one.
 */
#pragma once

#include <QString>

// The texts of the home page that people read.
namespace Corvane::HomeTexts {

// The three greetings carry no punctuation or name, so anything put after them brings its own.
inline const QString morning = QStringLiteral("Good morning");
inline const QString afternoon = QStringLiteral("Good afternoon");
inline const QString evening = QStringLiteral("Good evening");

// A whole phrase, which needs no number or title beside it.
inline const QString untitled = QStringLiteral("Untitled episode");
// The clips stage once one of its clips is picked.
inline const QString clipsMade = QStringLiteral("Clips made");
// Before the release date: "Out Mar 3", "Due Thu".
inline const QString outLead = QStringLiteral("Out ");
// Ends in a space so that a day can follow directly; trimming it would give "DueThu".
inline const QString dueLead = QStringLiteral("Due ");
// Between a scheduled episode's stage and its date: "Scheduled · due Thu".
inline const QString dueMiddle = QStringLiteral(" · due ");
// The middle dot with a space on each side, for joining two texts that have none at their facing
// ends.
inline const QString separator = QStringLiteral(" · ");
// Before the number on a cover: "EP 12".
inline const QString numberLead = QStringLiteral("EP ");

// The page's header: where the current episode stands.
inline const QString studio = QStringLiteral("Studio");
inline const QString record = QStringLiteral("Record");
inline const QString newEpisode = QStringLiteral("New episode");
inline const QString pickUp = QStringLiteral("Pick up where you left off, or start a new episode.");
// Starts the sentences below: this, then a number, then an ending, as in "Episode 12" and " is in
// edit." The endings from here on begin with a space for that reason.
inline const QString episodeLead = QStringLiteral("Episode ");
inline const QString isOut = QStringLiteral(" is out.");
inline const QString isPlanned = QStringLiteral(" is being planned.");
inline const QString waitsForRecording = QStringLiteral(" is waiting for its recording.");
inline const QString isInEdit = QStringLiteral(" is in edit.");
inline const QString isPackaged = QStringLiteral(" is being packaged.");
inline const QString isInClips = QStringLiteral(" is in clips.");
inline const QString readyToGoOut = QStringLiteral(" is ready to go out.");
// Has a space at both ends and no full stop, unlike the endings around it, because the sentence
// goes on with a day or date.
inline const QString goesOut = QStringLiteral(" goes out ");
// Follows a count, as in "3 clips are ready to share."; the next text is its form for one, where
// both the noun and the verb change.
inline const QString clipsReady = QStringLiteral(" clips are ready to share.");
inline const QString clipReady = QStringLiteral(" clip is ready to share.");

// The first day and the library's failure.
inline const QString firstDayTitle = QStringLiteral("Your studio is ready");
// Two sentences in a single literal, to be wrapped by whatever shows them, as there is no line
// break inside.
inline const QString firstDayText = QStringLiteral(
    "Record here, or bring in a recording you made somewhere else. Your first episode can be out today.");
inline const QString firstDayStart = QStringLiteral("Start your first episode");

// The latest episodes and the archive.
inline const QString episodes = QStringLiteral("Episodes");
// Reads right from two up: 12 gives "All 12 episodes". One and none have their own wordings below,
// which take no number.
inline const QString allEpisodes = QStringLiteral("All %1 episodes");
inline const QString oneEpisode = QStringLiteral("1 episode");
inline const QString noEpisodes = QStringLiteral("No episodes yet");
inline const QString allEpisodesTitle = QStringLiteral("All episodes");
inline const QString backToStudio = QStringLiteral("Back to the studio");
inline const QString searchEpisodes = QStringLiteral("Search episodes");
inline const QString searchPrompt = QStringLiteral("Search titles and what was said");
inline const QString saidInEpisode = QStringLiteral("Said in an episode");

// While you were away.
inline const QString away = QStringLiteral("While you were away");
// %1 is the episode's number here, while in the clip texts below it is the number of clips.
inline const QString transcribed = QStringLiteral("Transcribed episode %1");
// A card's stage while the episode's recordings are being heard.
inline const QString transcribing = QStringLiteral("Transcribing");
// The clip count goes in first and the episode second: arg(3).arg(12) gives "Made 3 clips for
// episode 12". Swapped, it would still read as a sentence but state the wrong numbers.
inline const QString madeClips = QStringLiteral("Made %1 clips for episode %2");
inline const QString madeClip = QStringLiteral("Made %1 clip for episode %2");
inline const QString madeScene = QStringLiteral("Made episode %1's scene video");
inline const QString madeHostFolder = QStringLiteral("Made episode %1's folder for your host");
// This pair differs only in the plural: 4 gives "4 cuts marked for you", 1 gives "1 cut marked for
// you".
inline const QString cutsMarked = QStringLiteral("%1 cuts marked for you");
inline const QString cutMarked = QStringLiteral("%1 cut marked for you");
// Begins with a comma, so it can only continue another phrase.
inline const QString captionsBurned = QStringLiteral(", with captions burned in");
// The escape is the same middle dot that other texts here write directly, so 45 gives "45 s ·
// vertical".
inline const QString sceneSeconds = QStringLiteral("%1 s \u00b7 vertical");
// Ends in a dot and a space, which would be left hanging if nothing followed.
inline const QString readyToUpload = QStringLiteral("Ready to upload \u00b7 ");

// Going out this week.
inline const QString goingOut = QStringLiteral("Going out this week");
inline const QString postingPlan = QStringLiteral("Posting plan");
inline const QString approvePlan = QStringLiteral(
    "Approve a three-week posting plan to schedule clips to Instagram, TikTok, and YouTube automatically.");
inline const QString openPostingPlan = QStringLiteral("Open posting plan");
// The names of the places a clip is posted to, which for two of them include the kind of video.
inline const QString instagram = QStringLiteral("Instagram Reels");
inline const QString tiktok = QStringLiteral("TikTok");
inline const QString youtube = QStringLiteral("YouTube Shorts");
inline const QString needsOk = QStringLiteral("Needs your OK");
inline const QString queued = QStringLiteral("Queued");

// The numbers.
inline const QString episodesOut = QStringLiteral("Episodes out");
// The plus sign is part of the text, so the number goes in without one: 3 gives "+3 this month".
inline const QString thisMonth = QStringLiteral("+%1 this month");
inline const QString editedThisMonth = QStringLiteral("Edited this month");
// Unlike the fixed "1 episode" above, both forms here take the number.
inline const QString episodesCount = QStringLiteral("%1 episodes");
inline const QString episodeCount = QStringLiteral("%1 episode");
inline const QString clipsReadyLabel = QStringLiteral("Clips ready");
inline const QString fromEpisode = QStringLiteral("from episode %1");
inline const QString minutes = QStringLiteral("%1 m");
// Under ten minutes the seconds count too: 1:59 is not "1 m".
inline const QString seconds = QStringLiteral("%1 s");
// Minutes first, then the seconds left over: 119 seconds are 1 and 59, giving "1 m 59 s".
inline const QString minutesSeconds = QStringLiteral("%1 m %2 s");
// Hours first, then the minutes left over: 125 minutes are 2 and 5, giving "2 h 5 m".
inline const QString hoursMinutes = QStringLiteral("%1 h %2 m");

}  // namespace Corvane::HomeTexts
