/*
 * Holds the wording of the publish stage as constants, from file names and the release time to the
 * checks and the posting plan. Some are whole sentences; others are pieces to be joined around a
 * name, count or time, so a leading or trailing space is part of the text. ReleaseTime::label
 * builds its result from four of them, and VideoPreview puts the quote marks round its caption.
 * Plain words such as now, tomorrow and title are names here, so use them qualified: label has a
 * parameter and a variable of its own called now and tomorrow.
 */
#pragma once

#include <QString>

// What the publish stage says and how it names the release files; its social posts and the
// posting plan page.
namespace Corvane::PublishTexts {

// File names in the release folder.
inline const QString cover = QStringLiteral("Cover");
// A file name, kept apart from showNotesChip, which has the same words for the host files card:
// changing the card's label does not rename the file.
inline const QString showNotes = QStringLiteral("Show notes");
inline const QString untitled = QStringLiteral("Untitled episode");

// The show notes and the chapters of the tag.
inline const QString chapters = QStringLiteral("Chapters");
// The leads here end in a space because the number follows directly: part and 2 read "Part 2",
// numberLead and 12 read "EP 12".
inline const QString part = QStringLiteral("Part ");
inline const QString episodeLead = QStringLiteral("Episode ");
// Carries a space on both sides, so the parts it joins bring none. ReleaseTime::label sets it
// between date and time, as in "Friday, Jun 5 · 7:00 AM".
inline const QString separator = QStringLiteral(" \u00B7 ");
inline const QString numberLead = QStringLiteral("EP ");

// The release time.
inline const QString now = QStringLiteral("Now");
// The dot and its spaces are built in, so ReleaseTime::label appends the short time alone. Adding
// separator as well would show the dot twice.
inline const QString today = QStringLiteral("Today \u00B7 ");
inline const QString tomorrow = QStringLiteral("Tomorrow \u00B7 ");

// The state of the files.
inline const QString notMade = QStringLiteral("The files couldn't be made. Check that the disk has room.");
inline const QString notTrashed = QStringLiteral("The earlier folder couldn't be moved to the Trash.");
// %1: the release folder's name.
inline const QString taken = QStringLiteral("The folder \u201C%1\u201D holds another episode's files, so nothing was exported.");
inline const QString showTheFolder = QStringLiteral("Show the folder");
// The outcome when a file manager took the folder; filesDidNotOpen is its counterpart.
inline const QString openedInFiles = QStringLiteral("Opened in Files");
// When no file manager took the folder; pressing again tries again.
inline const QString filesDidNotOpen = QStringLiteral("Files didn\u2019t open");

// The checks before release.
inline const QString loudnessAsMixed = QStringLiteral("Loudness as mixed");
// Points to Mix's "Finish for" by name, so it must follow if that control is renamed.
inline const QString loudnessAsk = QStringLiteral("Podcast apps ask for \u221216 LUFS: Mix's Finish for sets it");
inline const QString loudnessStandard = QStringLiteral("Loudness \u221216 LUFS, peak \u22121 dBTP");
inline const QString loudnessStandardDetail = QStringLiteral("The level Apple Podcasts asks for");
// Lead and tail leave room for a level, unlike loudnessStandard, whose figures are fixed: with −19
// between them the line reads "Loudness −19 LUFS, peak −1 dBTP". The minus signs in these texts
// are U+2212, so a number formatted with a plain hyphen looks different beside them.
inline const QString loudnessLead = QStringLiteral("Loudness ");
inline const QString loudnessTail = QStringLiteral(" LUFS, peak \u22121 dBTP");
// The size is written into the words, not read from a picture, so it has to change together with
// the size the cover is really made in. The same holds for thumbnailCheck.
inline const QString coverCheck = QStringLiteral("Cover 3000 \u00D7 3000");
inline const QString coverReadable = QStringLiteral("Text readable at 55 px");
// The limit of six words stands here only as prose; a rule that decides when to show it must use
// the same number.
inline const QString coverLong = QStringLiteral("A title of six words or fewer reads at 55 px");
inline const QString coverHardToRead =
    QStringLiteral("The title is hard to read on the picture under it at 55 px: choose another palette or picture");
inline const QString chaptersCheck = QStringLiteral("Chapters and transcript");
inline const QString noTranscript = QStringLiteral("No transcript yet: Edit makes one");
// Three texts tell apart why chapters are lacking. This one fits when the Producer can still write
// them, noChaptersRecord when the user may record the plan's parts or choose a brain, and
// nothingMakesChapters when neither source is there.
inline const QString noChapters = QStringLiteral("No chapters yet: the Producer writes them on Package");
inline const QString noChaptersRecord =
    QStringLiteral("No chapters yet: record the plan's parts on Record, or choose a brain in Settings for the Producer "
                   "to write them");
inline const QString nothingMakesChapters =
    QStringLiteral("Nothing here makes chapters: no take follows a part of the plan and no brain is ready. Choose one "
                   "in Settings.");
inline const QString oneChapter = QStringLiteral("One chapter, word-timed transcript");
// Follows a count of two or more, as in "5 chapters, word-timed transcript"; a single chapter has
// the whole sentence oneChapter, because the plural is fixed in this tail.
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

// The publish screen's head.
inline const QString makingLead = QStringLiteral("Making the files\u2026 ");
// Closes the progress text after makingLead and a number: "Making the files… 40%". It has no space
// before it.
inline const QString percent = QStringLiteral("%");
inline const QString schedulingPosts = QStringLiteral("Scheduling posts\u2026");
inline const QString publishNow = QStringLiteral("Publish now");
inline const QString publishAndSchedule = QStringLiteral("Publish & schedule");
inline const QString exportEpisode = QStringLiteral("Export the episode");
inline const QString episodeExported = QStringLiteral("Episode exported");
inline const QString oneClipReady = QStringLiteral("One clip ready");
// Starts with the space that parts it from the count, as in "3 clips ready"; one clip has
// oneClipReady.
inline const QString clipsReadyTail = QStringLiteral(" clips ready");
inline const QString changeReleaseTime = QStringLiteral("Change the release time");
inline const QString typedLabel = QStringLiteral("Typed");
// The example must stay a phrase that ReleaseTime::read understands. "Friday 7 am" is found as a
// weekday and a time, which are joined into one moment.
inline const QString typedPrompt = QStringLiteral("Or type one, like \u201CFriday 7 am\u201D");

// The publish screen's banners, destinations and audience bar.
inline const QString scheduledMade = QStringLiteral("Posts are scheduled; your host folder is ready.");
// Says nothing of the host folder, for a run whose posts are scheduled while the folder is not
// ready; scheduledMade promises both.
inline const QString scheduledOnly = QStringLiteral("Posts are scheduled.");
inline const QString openPostingPlan = QStringLiteral("Open the posting plan");
inline const QString openSettings = QStringLiteral("Open Settings");
inline const QString whereItGoes = QStringLiteral("Where it goes");
inline const QString podcastHost = QStringLiteral("Your podcast host");
// "The folder below" ties this text to the layout: the host files card has to come after the
// destinations. podcastHostToMake relies on the same order.
inline const QString podcastHostDetail =
    QStringLiteral("Apple Podcasts and Spotify take the episode from your host \u00B7 the folder below is ready");
// The same before the folder is made.
inline const QString podcastHostToMake =
    QStringLiteral("Apple Podcasts and Spotify take the episode from your host \u00B7 make the folder below for it");
inline const QString handOff = QStringLiteral("Hand-off");
// What needs an account while nobody is signed in.
inline const QString postsNeedAccount = QStringLiteral("Posting to Instagram, TikTok and YouTube");
inline const QString instagramDetail = QStringLiteral("Clip 1 as a Reel at release");
// Unlike the Instagram text, this one does not say "at release", and it reminds the user that the
// audience is theirs to pick. tiktokNoClip keeps both points when there is no clip to name.
inline const QString tiktokDetail = QStringLiteral("Clip 1 \u00B7 you choose who can see it");
// The same before any clip is made.
inline const QString instagramNoClip = QStringLiteral("A post about the episode at release \u00B7 no clip made yet");
inline const QString tiktokNoClip = QStringLiteral("A post about the episode \u00B7 you choose who can see it");
inline const QString youtubeDetail = QStringLiteral("Full episode as video \u00B7 captions \u00B7 chapters");
inline const QString reconnect = QStringLiteral("Reconnect");
inline const QString chooseWhoSees = QStringLiteral("Choose who sees it");
inline const QString connectInSettings = QStringLiteral("Connect in Settings");
inline const QString whoCanSee = QStringLiteral("Who can see this TikTok post?");

// The host files card.
inline const QString hostFilesTitle = QStringLiteral("Files for your podcast host");
inline const QString hostFilesText = QStringLiteral(
    "Everything a host asks for, in one folder: Spotify for Creators, Apple Podcasts Connect, Buzzsprout or any "
    "other. Drop it in and you're done.");
inline const QString audioChip = QStringLiteral("Episode audio: MP3, M4A and WAV");
// Claims chapters inside the files, so it fits only an episode that has some; showNotesChip is the
// wording without that claim.
inline const QString showNotesChaptersChip = QStringLiteral("Show notes, chapters in the files too");
inline const QString showNotesChip = QStringLiteral("Show notes");
inline const QString transcriptChip = QStringLiteral("Transcript, SRT");
inline const QString videoChip = QStringLiteral("Video version");
inline const QString openSpotify = QStringLiteral("Open Spotify for Creators");

// The checks card.
inline const QString checksTitle = QStringLiteral("Checks before release");
// The short pair offers an action, whereas markedClean and markedExplicit state what is already
// set. Offer the opposite of the current state: an episode marked explicit gets "Mark clean". The
// longer pair below also names the episode, for use where the surroundings don't.
inline const QString markClean = QStringLiteral("Mark clean");
inline const QString markExplicit = QStringLiteral("Mark explicit");
inline const QString markEpisodeClean = QStringLiteral("Mark the episode clean");
inline const QString markEpisodeExplicit = QStringLiteral("Mark the episode explicit");

// The episode video card and its preview tile.
inline const QString episodeVideo = QStringLiteral("Episode video");
inline const QString youtubeAndSpotify = QStringLiteral("YouTube and Spotify");
// The two looks of the episode video. VideoPreview draws the matching content beside the cover:
// fixed bars for the waveform, wrapped lines of speech for the captions.
inline const QString coverAndWaveform = QStringLiteral("Cover and waveform");
inline const QString coverAndCaptions = QStringLiteral("Cover and captions");
inline const QString chapterTitles = QStringLiteral("Chapter titles");
inline const QString playPreview = QStringLiteral("Play the episode video preview");
inline const QString stopPreview = QStringLiteral("Stop the episode video preview");
// VideoPreview::line puts the marks on before the text is wrapped, so they take up width like
// other characters, and a caption cut short loses its closing mark to the ellipsis.
inline const QString quoteOpen = QStringLiteral("\u201C");
inline const QString quoteClose = QStringLiteral("\u201D");

// Publishing with social posts ("Now" as the release time's).
inline const QString chooseTikTokAudience = QStringLiteral("Choose who can see your TikTok post before publishing.");
// Begins with a space because the platform's name goes in front: "TikTok asked you to sign in
// again."
inline const QString askedToSignInAgain = QStringLiteral(" asked you to sign in again.");
// The name goes between this and the suffix, which brings its own full stop: "Could not schedule
// for YouTube. Check your connected accounts in Settings."
inline const QString couldNotSchedulePrefix = QStringLiteral("Could not schedule for ");
inline const QString couldNotScheduleSuffix = QStringLiteral(". Check your connected accounts in Settings.");
inline const QString release = QStringLiteral("Release");

// The posting plan.
inline const QString title = QStringLiteral("Posting plan");
// The episode's title goes between prefix and suffix, and the suffix starts with the colon, so
// nothing else is needed around the title.
inline const QString linePrefix = QStringLiteral("For ");
inline const QString lineSuffix = QStringLiteral(": three weeks of clips and captions, approved once.");
// A sentence of its own for when no title is at hand. Putting latestEpisode between prefix and
// suffix would leave a capital in mid-sentence: "For Your latest episode".
inline const QString lineLatest =
    QStringLiteral("For your latest episode: three weeks of clips and captions, approved once.");
inline const QString approvedPrefix = QStringLiteral("Plan approved \u00b7 ");
// With a count between prefix and suffix the line reads "Plan approved · 12 posts scheduled".
inline const QString approvedSuffix = QStringLiteral(" posts scheduled");
// Ends open, without colon or space, because the time is shown after it. The three weeks are also
// spelled out in lineSuffix and lineLatest, so a plan of another length changes all three texts.
inline const QString rhythm = QStringLiteral("For 3 weeks, each post at");
inline const QString approve = QStringLiteral("Approve posting plan");
inline const QString scheduling = QStringLiteral("Scheduling\u2026");
// "Above" is true only while this hint stands below the list of posts.
inline const QString pickHint = QStringLiteral("Pick who sees each TikTok post above to approve.");
// What needs an account while nobody is signed in.
inline const QString approveNeedsAccount = QStringLiteral("Approving the posting plan");
inline const QString pause = QStringLiteral("Pause");

inline const QString latestEpisode = QStringLiteral("Your latest episode");
inline const QString firstClip = QStringLiteral("Episode out + first clip");
// The first clip posted again in a later round of the plan, when the episode is long out.
inline const QString firstClipAgain = QStringLiteral("First clip again");
inline const QString bestMoment1 = QStringLiteral("Best moment #1");
inline const QString bestMoment2 = QStringLiteral("Best moment #2");
inline const QString sceneVideo = QStringLiteral("Scene video");
inline const QString keyTakeaway = QStringLiteral("Key takeaway");
inline const QString dayPrefix = QStringLiteral("Day ");
// An em dash with its spaces, so the two parts joined by it need no space of their own.
inline const QString captionJoin = QStringLiteral(" \u2014 ");

inline const QString cadenceEveryTwoThree = QStringLiteral("Every 2\u20133 days");
inline const QString cadenceTwiceWeekly = QStringLiteral("Twice a week");
inline const QString cadenceWeekly = QStringLiteral("Weekly");

inline const QString instagramReels = QStringLiteral("Instagram Reels");
inline const QString tiktok = QStringLiteral("TikTok");
inline const QString youtubeShorts = QStringLiteral("YouTube Shorts");
// The three possible answers to whoCanSee.
inline const QString everyone = QStringLiteral("Everyone");
inline const QString friends = QStringLiteral("Friends");
inline const QString onlyMe = QStringLiteral("Only me");

// The states a planned post can show. This one waits for the user, while notMadeYet says that the
// post's file is still lacking.
inline const QString needsOk = QStringLiteral("Needs your OK");
inline const QString scheduled = QStringLiteral("Scheduled");
inline const QString ready = QStringLiteral("Ready");
inline const QString notMadeYet = QStringLiteral("Not made yet");

inline const QString serviceTitle = QStringLiteral("Posts while your computer sleeps");
inline const QString serviceText = QStringLiteral(
    "Approved posts wait with our posting service and go out on time, even when your computer is closed.");
inline const QString tiktokTitle = QStringLiteral("TikTok asks who can see each post");
inline const QString tiktokText =
    QStringLiteral("TikTok's rules ask you to choose this yourself before each post is scheduled.");

// The plan's version of chooseTikTokAudience: there one choice covers a single post, here each
// TikTok post in the plan needs its own.
inline const QString chooseEveryAudience = QStringLiteral("Choose who can see every TikTok post before approving.");
inline const QString couldNotSave =
    QStringLiteral("Could not save your posting plan. Check your connection and try again.");

}  // namespace Corvane::PublishTexts
