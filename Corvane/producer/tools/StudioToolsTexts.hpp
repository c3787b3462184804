/*
 * Supplies fixed wording as compile-time constants and holds no logic or state, so the code that
 * includes it decides which text applies and fills it in. Three shapes recur: whole sentences,
 * templates with numbered markers, and fragments that carry their own leading or trailing space
 * because a value is joined on beside them. Descriptions tell a brain what it may pass, and the
 * answers and refusals after them repeat the same limits and value lists, so the two have to
 * change together. Tool names such as read_plan and list_clips are spelled out inside the
 * sentences, so renaming a tool means changing them here too. Being inline, each constant is one
 * object however many sources include the header.
 */
#pragma once
// Every text the studio tools hand a brain: tool descriptions, answers and refusals, in UTF-8.
// "%1", "%2" are filled in by QString::arg.

namespace Corvane::StudioToolsTexts {

// Dispatcher.
inline constexpr const char* noEpisode =
    "No episode is open: only list_episodes, offer_ideas and the brand kit's tools work.";
// This and the next text refuse for the same cause, a brain without web access, but each names the
// work that was asked for. The way out is a choice in Settings, which the person makes, so calling
// the tool again can't help.
inline constexpr const char* researchNeedsWeb =
    "Research needs a brain that reads the web: Claude Code or Codex, chosen in Settings.";
inline constexpr const char* voiceNeedsWeb = "Reading earlier episodes needs Claude Code or Codex, chosen in Settings.";
inline constexpr const char* noTool = "There is no tool called %1.";
// This tells a valid request that had no effect from a refused one. The brain learns that the
// state it wanted is in place, and that no change was made which undo could take back.
inline constexpr const char* alreadySo = "It is already so; nothing changed.";
// %1 takes the reason, set in the middle of the sentence, so it reads best as a phrase without its
// own full stop. The closing words matter to the caller: nothing was half done, so it can correct
// the request and send it again.
inline constexpr const char* editRefused = "The episode refused the change (%1); nothing changed.";
inline constexpr const char* itFailed = "It failed: %1";

// Argument readers: the key comes first.
inline constexpr const char* isTime = " is a time like 12:40 or 1:02:03.";
// The leading space belongs to the text, because the name of the argument is joined on in front:
// "title" gives "title is needed." A key that ends in a space would leave two.
inline constexpr const char* isNeeded = " is needed.";

// The shared time property.
inline constexpr const char* timeDescription = "A time as the edit plays now, like 12:40 or 1:02:03.";

// Reading tools.
inline constexpr const char* overviewDescription =
    "The open episode: its title, length, voices, transcript, what the edit marks, its cuts and its Studio sound.";
// Head and tail stand on either side of a word count that is put in when the description is built,
// so the head ends in a space and the tail starts with one. With 1500 it reads "Gives about 1500
// words from `from`". The count is not written here, so it can follow the limit the code uses.
inline constexpr const char* readDescriptionHead =
    "What was said, a paragraph a line as \u201c[12:40] Name: words\u201d, at the times the edit plays now; cut words "
    "are left out. Gives about ";
inline constexpr const char* readDescriptionTail =
    " words from `from`; when there is more it ends with the time to read on from.";
inline constexpr const char* findDescription =
    "Where a phrase is heard, with its time and the words around it. Case and punctuation do not matter.";
inline constexpr const char* phraseDescription = "The words to find.";
// Marks whose words have been cut are left out, so the same question can give fewer after an edit.
// The times are those of the edit as it plays now: once 10 seconds are cut at 2:00, a mark given
// at 12:40 plays at 12:30, and a time noted before the cut points at other words.
inline constexpr const char* marksDescription =
    "What the edit marks of one kind and is still heard, each with its time, length and words. Fillers are um, uh "
    "and the like; pauses are long silences; retakes are a first try said again; markers are where the host pressed "
    "Mark while recording.";
inline constexpr const char* episodesDescription =
    "The episodes in the studio, newest first: title, when it was made, its length. The person opens one to work on "
    "it.";

inline constexpr const char* untitled = "(untitled)";
inline constexpr const char* titleLine = "Title: ";
inline constexpr const char* lengthLine = "Length: ";
// These fragments build one line around three values: "Length: " 42:10 " as edited; its " 12 "
// cuts take out " 3:05. The spaces at both ends are what keep the numbers from running into the
// words.
inline constexpr const char* asEdited = " as edited; its ";
inline constexpr const char* cutsTakeOut = " cuts take out ";
inline constexpr const char* voicesLine = "Voices: ";
inline constexpr const char* noVoices = "none recorded yet";
inline constexpr const char* transcriptLine = "Transcript: ";
inline constexpr const char* wordsHeard = " words heard.";
inline constexpr const char* noTranscriptLine = "Transcript: none yet; the person transcribes the episode on the Edit stage.";
inline constexpr const char* markedLine = "Marked and still heard: ";
inline constexpr const char* soundLine = "Studio sound: ";
inline constexpr const char* releaseLine = "Release: ";
// A number goes after the trailing space, as in "Voice 2". The next constant is the bare word,
// with no space, for use where there is no number to add.
inline constexpr const char* voiceNumbered = "Voice ";
inline constexpr const char* voiceUnknown = "Voice";
inline constexpr const char* speaker = ", speaker ";

inline constexpr const char* noTranscript = "There is no transcript yet; the person transcribes on the Edit stage.";
inline constexpr const char* nothingHeard = "Nothing is heard there.";
// This is the line readDescriptionTail promises: the time in it can be given back as `from` to go
// on where the answer stopped. The square brackets keep it apart from the words that were said.
inline constexpr const char* moreFrom = "[More from %1.]";
inline constexpr const char* notHeard = "\u201c%1\u201d is not heard anywhere.";
// %1 is the time and %2 the words around the phrase. The ellipses on both sides show that the
// speech goes on before and after the piece quoted.
inline constexpr const char* found = "[%1] \u2026 %2 \u2026";
// These six kinds are the ones marks can be listed by. Taking marks out accepts only the first
// three and retake, as noKinds says, because laughs and markers are never removed.
inline constexpr const char* badKind = "kind is one of filler, pause, cough, retake, laugh, marker.";
// %1 needs one of the plural words below and not the kind itself: "pause" becomes "No long pauses
// are marked and still heard."
inline constexpr const char* noMarks = "No %1 are marked and still heard.";
inline constexpr const char* moreMarks = "[%1 more.]";
inline constexpr const char* noEpisodes = "There are no episodes yet.";
inline constexpr const char* made = " \u00b7 made ";
inline constexpr const char* dot = " \u00b7 ";
inline constexpr const char* nothingRecorded = "nothing recorded";

// The plural of each cleanup kind in answers.
inline constexpr const char* fillers = "fillers";
// The plural is not always the kind with an s added: "pause" turns into "long pauses", which
// matches how marksDescription explains that kind. A new kind needs its own word here as well as a
// place in badKind.
inline constexpr const char* pauses = "long pauses";
inline constexpr const char* coughs = "coughs";
inline constexpr const char* retakes = "retakes";
inline constexpr const char* laughs = "laughs";
inline constexpr const char* markers = "markers";

// Studio sound and release in one line.
inline constexpr const char* soundOff = "off.";
// The strength is joined on after this, and the full stop has to come after the number. The text
// for off is complete and brings its own stop, so adding one to both would double it there.
inline constexpr const char* soundOn = "on, strength ";
inline constexpr const char* finishedFor = "finished for ";
inline constexpr const char* finishedAsMixed = "finished as mixed";
// This stands in for a date when the release is set to "now". With a date, the two fragments that
// follow enclose it: "goes out " 2026-11-19 06:00 " local time".
inline constexpr const char* whenFilesMade = "goes out when the person makes the files";
inline constexpr const char* goesOut = "goes out ";
inline constexpr const char* localTime = " local time";
// The semicolon joins this to whatever was said about the date, and one of the next two words
// completes it: "; marked clean". The video look follows in the same way, so each piece can be
// added without knowing what comes after it.
inline constexpr const char* marked = "; marked ";
inline constexpr const char* markedExplicit = "explicit";
inline constexpr const char* markedClean = "clean";
inline constexpr const char* videoLook = "; video look ";

// Release tool.
inline constexpr const char* releaseDescription =
    "Sets how the episode goes out, as one undo step: when (\"now\", or a local date and time to come like "
    "2026-11-19 06:00), explicit (whether it is marked as having explicit content) and look, the whole-episode "
    "video's look (waveform: the cover and the voice as moving bars; captions: the words as they are said; chapters: "
    "the chapter being heard over the bars). What is left out stays as it is. The person makes the files for their "
    "host on Publish.";
inline constexpr const char* badWhen = "when is now, or a local date and time like 2026-11-19 06:00.";
// The leading space is there because the time that was given comes first: "2026-11-19 06:00 has
// passed; give a time to come, or now." It answers a date that was read correctly but lies in the
// past, while badWhen answers one that could not be read.
inline constexpr const char* whenPassed = " has passed; give a time to come, or now.";
inline constexpr const char* badLook = "look is waveform, captions or chapters.";
inline constexpr const char* releaseSet = "Set as one undo step: %1.";

// Editing tools.
inline constexpr const char* removeMarksDescription =
    "Takes out what the edit marks of these kinds, as one undo step, keeping any within 2 seconds of a time in "
    "`keep` (\u201ckeep the one at 12:40\u201d). Laughs and markers are never taken out.";
inline constexpr const char* keepDescription = "Times of marks to leave in.";
// Only words that lie wholly inside the range are cut, so a range that starts or ends in the
// middle of a word leaves that word in. If no word fits, the answer is noWholeWord and there is
// nothing to undo.
inline constexpr const char* cutRangeDescription =
    "Cuts every whole word heard from one time to the other, in every voice, as one undo step.";
inline constexpr const char* renameDescription = "Gives the episode a new title, as one undo step.";
// The last change may be the person's own and not the brain's. The answer tookBack therefore names
// what was taken back, so that an unexpected undo can be noticed.
inline constexpr const char* undoDescription = "Takes back the last change to the episode, whoever made it, as Undo does.";

inline constexpr const char* noKinds = "kinds holds at least one of filler, pause, cough, retake.";
// %1 repeats the entry that could not be read as a time, so the brain can tell which item of a
// longer list to correct.
inline constexpr const char* badKeep = "keep holds times like 12:40; \u201c%1\u201d is not one.";
inline constexpr const char* nothingMarked = "Nothing of that is marked and still heard.";
// This differs from nothingMarked: marks were found, but each lies within 2 seconds of a time in
// `keep`. With keep at 12:40, a filler at 12:41 stays while one at 12:43 can be taken out, so
// fewer times in `keep` may give a result.
inline constexpr const char* allKept = "Every one of them is near a time to keep.";
// There is no full stop at the end, because keptNear may follow and brings its own: "Took out 14
// fillers, 6.2 s in all, as one undo step; kept 2 near the times given." Without keptNear the
// sentence still has to be closed.
inline constexpr const char* tookOut = "Took out %1, %2 s in all, as one undo step";
inline constexpr const char* keptNear = "; kept %1 near the times given.";
inline constexpr const char* fromAndTo = "from and to are needed.";
inline constexpr const char* toAfterFrom = "to comes after from.";
inline constexpr const char* noWholeWord = "No whole word is heard between %1 and %2.";
inline constexpr const char* cutWords = "Cut %1 words, %2 s, as one undo step.";
inline constexpr const char* renamed = "The episode is now called \u201c%1\u201d.";
inline constexpr const char* nothingToUndo = "There is nothing to undo.";
inline constexpr const char* tookBack = "Took back the last change (%1).";

// Sound tools.
inline constexpr const char* studioSoundDescription =
    "Turns Studio sound on or off, or sets its strength: 70 is usual, more does every step more. With `voice`, the "
    "strength is that voice's own.";
inline constexpr const char* voiceDescription = "A voice's name, from episode_overview.";
// The seven step names are the values a call passes, and badStep lists the same seven in the same
// order. The words in brackets are the only explanation the brain gets of what a higher amount
// does to the sound.
inline constexpr const char* processorDescription =
    "Sets one of Studio sound's steps: clean (noise and hum out), room (less room echo), breaths (softer breaths), "
    "tone (warmer low end and clearer words; more is warmer), deess (sharp S sounds tamed), level (steady loudness "
    "from start to end), compress (loud and quiet evened out; more is firmer). amount is a percent of what the step "
    "can do.";
// The four levels and "as mixed" are the whole choice, and badTarget repeats them. LUFS values are
// negative and louder towards zero, so -14 is louder than -16 and -23 is the quietest of the four.
inline constexpr const char* targetDescription =
    "How loud the finished episode is made: -16 LUFS for podcast apps, -14 for YouTube, -18 for quiet speech, -23 "
    "for broadcast, or as mixed.";
inline constexpr const char* tuneDescription =
    "Measures each voice's recording (its noise, how much its loudness swings, how long its room rings) and sets "
    "Studio sound's steps and strengths to suit them, as one undo step. Takes a moment.";
inline constexpr const char* measureDescription =
    "Measures the episode as it will be finished: loudness in LUFS, true peak, loudness range and noise floor, and "
    "each voice's loudness. Takes a moment.";

inline constexpr const char* soundUnchanged = "Studio sound already is so; nothing changed.";
inline constexpr const char* giveOnOrStrength = "Give on, strength or both.";
inline constexpr const char* strengthRange = "strength is 0 to 100.";
// %1 is the name as it was asked for and %2 the list of names that exist. Names can hold any
// characters, so filling both in one arg(a, b) call matters: with chained calls, a "%2" inside the
// first text would be taken for a marker by the second.
inline constexpr const char* noSuchVoice = "No voice is called \u201c%1\u201d; the voices are %2.";
// The missing full stop is deliberate to the shape of the sentence: soundOff, "off.", ends it when
// filled in. The longer form that starts with soundOn has to bring its own stop, and the same
// holds for the end of tuned.
inline constexpr const char* soundNow = "Studio sound is now %1";
inline constexpr const char* badStep = "step is one of clean, room, breaths, tone, deess, level, compress.";
inline constexpr const char* giveOnOrAmount = "Give on, amount or both.";
inline constexpr const char* amountRange = "amount is 0 to 100.";
inline constexpr const char* stepNow = "%1 is now %2.";
// Only "%1" is a marker here. The last percent sign has no digit after it, so QString::arg leaves
// it alone and 70 gives "on at 70%". Put into stepNow, it reads "clean is now on at 70%."
inline constexpr const char* stepOnAt = "on at %1%";
inline constexpr const char* stepOff = "off";
// Added after a finished sentence, hence the leading space. A step can be set while Studio sound
// as a whole is off; the setting is kept but not heard, and without this remark the brain would
// report a change the person can't hear.
inline constexpr const char* soundItselfOff = " Studio sound itself is off, so this is heard once it is on.";
inline constexpr const char* badTarget = "target is -16, -14, -18, -23 or \u201cas mixed\u201d.";
inline constexpr const char* asMixed = "as mixed";
inline constexpr const char* finishedAsMixedNow = "The episode is now finished as mixed.";
inline constexpr const char* targetNow = "The finished episode is now made to %1 LUFS.";
inline constexpr const char* noRecording = "No voice has a recording to measure.";
inline constexpr const char* tuned = "Tuned for %1 voices. Studio sound is now %2";
inline constexpr const char* ringLonger = " These rooms ring longer than the others: %1.";
inline constexpr const char* oneUndoStep = " One undo step.";
inline constexpr const char* soundFailed = "Studio sound could not be made for a recording, so it cannot be measured.";
// Unlike soundFailed, this passes with time, so it asks for the same call again later. Keeping the
// two apart stops the brain from retrying a measurement that can't succeed.
inline constexpr const char* soundStillMade = "Studio sound is still being made; measure again in a minute.";
// Seven values fill this by number: %1 to %4 describe the finish, %5 and %6 the recording before
// it, and %7 the list of voices. Each has its unit fixed in the text, so a swapped argument would
// still read well but be wrong. The two line breaks keep finish, recording and voices on lines of
// their own.
inline constexpr const char* measured =
    "Finished: %1 LUFS, true peak %2 dBTP, loudness range %3 LU, noise floor %4 dB.\nAs recorded: %5 LUFS, true peak "
    "%6 dBTP.\nVoices in the finish: %7.";
inline constexpr const char* silent = "silent";
inline constexpr const char* lufs = " LUFS";

// Research and plan tools.
inline constexpr const char* readResearchDescription =
    "The research behind the episode: the person's question and how they asked for it (format, length, depth, where "
    "to look, guest), their notes by number, and the board: the angle, the findings by number with outlet, year, "
    "kind, address and whether the plan cites them, where sources disagree and the questions left.";
// Two ways of counting meet here: notes are numbered from 1, characters from 0. The first part of
// the first note is therefore note 1 from 0, and the next call uses the position the answer gives.
inline constexpr const char* readNoteDescription =
    "The words of one of the person's notes, by its number in read_research, from a character on (0, the first). A "
    "long note comes in parts; the answer says where the next begins.";
inline constexpr const char* readPlanDescription =
    "The episode's plan: its parts by number, each with its title, what it is for, its talking points with the note "
    "under each, its script, and how much was recorded into it.";
// The plan is replaced whole, so a part that is not sent is a part removed. The number ties a sent
// part to the one already there: without it, the part counts as new and the recordings would have
// no part to belong to. That is why leaving out a recorded part is refused with partRecorded.
inline constexpr const char* writePlanDescription =
    "Writes the episode's plan, whole, as one undo step: its parts in order, each with a short title, what it is for "
    "in one line, talking points in the host's own words with a note under each that cites findings by number in "
    "brackets like [2], and, only when the person wants one, a script word for word, one sentence a line. A part "
    "keeps its number from read_plan when you give it, and with it what was recorded into it; a part with recordings "
    "can't be left out. Write in the language the person uses.";
// The board is replaced whole too, but findings keep stable numbers because plan notes cite them
// as [2]. Renumbering or dropping a cited finding would leave such a citation pointing at the
// wrong source or at none, which is what planCites refuses.
inline constexpr const char* setResearchDescription =
    "Sets the research board, whole, as one undo step: the angle (one sentence the findings support), why (one or "
    "two sentences), how many sources you read in all, the findings, where the sources disagree and the questions "
    "left, answered or open. Write in the language of the person's question. A finding keeps its number when you "
    "give it (from read_research); one without a number is new and gets the next. Each has a title (what it shows, "
    "one line), its outlet, the year it came out if known, a short quote from it, its kind, and its web address or "
    "the number of the person's note it came from. A finding the plan cites can't be left out. In conflicts and "
    "questions cite findings by number in brackets, like [2].";
inline constexpr const char* offerIdeasDescription =
    "Offers the show topics for later episodes, one line each, a question where it can be; New episode shows the "
    "newest five to start from.";

inline constexpr const char* noResearch =
    "Nothing was asked yet: there is no research. You can still set the board with set_research.";
inline constexpr const char* questionLine = "Question: ";
inline constexpr const char* noneWritten = "(none written)";
inline constexpr const char* askedFor = "Asked for: ";
// These pieces join the format, the minutes, the depth and the places into one line, such as
// "Asked for: interview of about 30 minutes, a quick scan; look in the web". The comma is part of
// minutesComma, so the depth follows it directly.
inline constexpr const char* ofAbout = " of about ";
inline constexpr const char* minutesComma = " minutes, ";
inline constexpr const char* lookIn = "; look in ";
inline constexpr const char* deepPhrase = "deep, every claim with its source";
inline constexpr const char* quickPhrase = "a quick scan";
inline constexpr const char* webPlace = "the web";
inline constexpr const char* papersPlace = "research papers";
inline constexpr const char* newsPlace = "the news";
inline constexpr const char* notesPlace = "the person's notes";
inline constexpr const char* guestLine = "Guest: ";
inline constexpr const char* notesLine = "The person's notes: ";
inline constexpr const char* nothingFound = "Nothing found yet.";
inline constexpr const char* angleLine = "Angle: ";
inline constexpr const char* whyLine = "Why: ";
inline constexpr const char* readLine = "Read: %1 sources.";
inline constexpr const char* findingsLine = "Findings:";
inline constexpr const char* planCitesIt = " (the plan cites it)";
// This names the source of a finding that came from one of the person's notes, where a finding
// from the web would show its address.
inline constexpr const char* personsNote = "the person's note \u201c%1\u201d";
inline constexpr const char* disagreeLine = "Where sources disagree:";
inline constexpr const char* questionsLine = "Questions:";
inline constexpr const char* answeredQuestion = "answered";
inline constexpr const char* openQuestion = "open";

// Without notes the range in noteNumber would read "1 to 0", so an empty list has its own answer.
inline constexpr const char* noNotes = "The person added no notes.";
inline constexpr const char* noteNumber = "note is a number from read_research, 1 to %1.";
inline constexpr const char* fromZeroOrMore = "from is 0 or more.";
inline constexpr const char* noteUnreadable =
    "\u201c%1\u201d holds no words that can be read: a scan, or a kind of file without text.";
// Since counting starts at 0, a note of 500 characters has its last at 499. Asking from 600 gives
// "The note ends before 600; it has 500 characters.", which is enough to choose a start that
// works.
inline constexpr const char* noteEnds = "The note ends before %1; it has %2 characters.";

inline constexpr const char* angleNeeded = "angle is needed: one sentence the findings support.";
// The description of set_research gives no upper limit, so this refusal is where a brain learns of
// it. The limit of thirty in partsCount and of twenty in clipsCount are told in the same way.
inline constexpr const char* findingsCount = "findings holds at most sixty.";
inline constexpr const char* findingTitle = "Finding %1 needs a title.";
inline constexpr const char* findingKind = "Finding %1's kind is one of %2.";
// A number may only name a finding that is on the board already. New ones are sent without a
// number and get the next, so the brain can't pick one for itself. noPart holds the same rule for
// the parts of the plan.
inline constexpr const char* noFinding = "There is no finding %1; leave number out for a new one.";
inline constexpr const char* findingTwice = "Finding %1 is given twice.";
inline constexpr const char* findingUrl = "Finding %1's url is a web address, http or https.";
inline constexpr const char* findingNote = "Finding %1's note is not one of the person's.";
inline constexpr const char* findingYear = "Finding %1's year is a year, like 2024.";
inline constexpr const char* planCites = "The plan cites %1; keep those findings.";
inline constexpr const char* boardSet = "Set the board as one undo step: %1 findings, %2 of them new.";
// Follows boardSet when there are new findings: "9 findings, 2 of them new. The new findings are
// numbered 8, 9." The brain needs these numbers to cite the findings in the plan without reading
// the board again.
inline constexpr const char* newNumbered = " The new findings are numbered %1.";

inline constexpr const char* noPlan = "There is no plan yet.";
inline constexpr const char* noTitle = "(no title)";
inline constexpr const char* recordedInto = " (recorded: %1)";
inline constexpr const char* pointSaid = " (said)";
inline constexpr const char* scriptHead = "   Script:";
inline constexpr const char* partsCount = "parts holds one to thirty parts.";
inline constexpr const char* partTitle = "Part %1 needs a title.";
inline constexpr const char* noPart = "There is no part %1; leave part out for a new one.";
inline constexpr const char* partTwice = "Part %1 is given twice.";
// %1 stands here twice. QString::arg replaces every occurrence of the lowest marker in one call,
// so a single argument fills both, and a second one would find no marker left.
inline constexpr const char* partRecorded = "Part %1 has recordings: keep it by giving part %1.";
inline constexpr const char* planWritten = "Wrote the plan as one undo step: %1 parts, citing %2 findings.";

inline constexpr const char* ideasCount = "ideas holds one to five topics.";
inline constexpr const char* ideasOffered = "Offered %1 ideas; New episode shows them to start from.";

// Brand tools.
inline constexpr const char* brandKitDescription =
    "The show's brand kit: the colours and type its covers, clips and scene videos are drawn in, the music new "
    "episodes start and end with, and the names its transcripts and captions write the show's way.";
inline constexpr const char* brandLookDescription = "Sets the show's colours, its type or both, as one undo step.";
inline constexpr const char* addNamesDescription =
    "Adds names to the show's list, each as the transcript hears it and as the show writes it, as one undo step: "
    "transcripts and captions write them so from then on. A name heard as a few words is given as those words.";
// Names are found by their written form and not by how they are heard. Several heard forms can
// share one spelling, so giving that spelling addresses the name as the show knows it.
inline constexpr const char* removeNamesDescription =
    "Takes names off the show's list, by the way the show writes them, as one undo step.";
inline constexpr const char* noShow = "There is no show yet.";
inline constexpr const char* showLine = "Show: ";
inline constexpr const char* coloursLine = "Colours: ";
inline constexpr const char* typeLine = "Type: ";
// Comes after the value in use and lists the values allowed, so a brain that reads the brand kit
// can choose a palette or font without first being refused by paletteIsOneOf or fontIsOneOf.
inline constexpr const char* oneOf = " (one of %1)";
// The three markers follow the order of an episode: intro, between parts, outro. Each can take a
// track with its origin added from the fragments below, or "none". The last sentence tells the
// brain to leave the choice of music to the person.
inline constexpr const char* musicLine = "Music in new episodes: intro %1; between parts %2; outro %3. The person picks "
                                         "music on the brand kit.";
inline constexpr const char* noMusic = "none";
inline constexpr const char* studiosOwn = " (the studio's own)";
inline constexpr const char* personsFile = " (the person's file)";
inline constexpr const char* namesLine = "Names (heard \u2192 written): ";
inline constexpr const char* namesNone = "none";
inline constexpr const char* heardWritten = " \u2192 ";
inline constexpr const char* paletteIsOneOf = "palette is one of %1.";
inline constexpr const char* fontIsOneOf = "font is one of %1.";
inline constexpr const char* giveLook = "Give a palette, a font or both.";
inline constexpr const char* drawnIn = "The show is now drawn in %1 on %2.";
inline constexpr const char* badNames = "names is a list of {heard, written}, each with words in both.";
// A request that adds nothing new gets this answer instead of "Added 0 names", and it makes clear
// that the list stayed as it was.
inline constexpr const char* namesThere = "Those names are on the list already; nothing changed.";
inline constexpr const char* namesAdded = "Added %1 names. Transcripts and captions write them so from now on.";
inline constexpr const char* namesMissing = "None of those is on the list; nothing changed.";
inline constexpr const char* namesTaken = "Took %1 names off the list.";

// Package tools.
inline constexpr const char* packageOverviewDescription =
    "The episode's package: its title and the titles offered, its show notes, its chapters, its cover and the cover "
    "looks offered, and the palettes and type families a look can use.";
inline constexpr const char* writePackageDescription =
    "Writes the episode's package as one undo step: title options (the person chooses one; at most five), show "
    "notes, chapters, or any of them. Chapters begin at times of the edit like 12:40, the first at 0:00. Write them "
    "in the language the episode is spoken in.";
// The brand kit's own look is not counted among the four, so at most five stand side by side. The
// brain picks only from the palettes and fonts offered; it neither draws the cover nor makes the
// final choice.
inline constexpr const char* makeCoversDescription =
    "Offers up to four cover looks beside the brand kit's own, as one undo step: each one of the palettes and one of "
    "the type families. The app draws them with the episode's words; the person chooses.";
inline constexpr const char* titlesOffered = "Titles offered: ";
inline constexpr const char* noneYet = "none yet";
inline constexpr const char* showNotes = "Show notes: ";
// %1 says where the chapters come from: written ones, or ones taken from the parts recorded. The
// brain can then tell whether writing chapters would replace someone's text or only a derived
// list.
inline constexpr const char* chaptersLine = "Chapters (%1): ";
inline constexpr const char* written = "written";
inline constexpr const char* fromParts = "from the parts recorded";
inline constexpr const char* untitledPart = "(untitled part)";
inline constexpr const char* noneLower = "none";
inline constexpr const char* asEditedEnd = " as edited.";
inline constexpr const char* coverLine = "Cover: ";
inline constexpr const char* on = " on ";
inline constexpr const char* brandKitsOwn = " (the brand kit's own)";
inline constexpr const char* withPhoto = ", with the person's photo cut out on it";
inline constexpr const char* looksOffered = "Looks offered beside the brand kit's: ";
inline constexpr const char* vocabulary = "Palettes: %1. Type families: %2.";
inline constexpr const char* titlesCount = "titles holds one to five titles.";
// The count goes in front, hence the leading space, while theNotes has no count and no space.
// Joined, they fill %1 of wrote: "Wrote 3 titles, the show notes, 8 chapters as one undo step."
inline constexpr const char* titlesWord = " titles";
inline constexpr const char* theNotes = "the show notes";
inline constexpr const char* chaptersWord = " chapters";
inline constexpr const char* givePackage = "Give titles, notes, chapters or several.";
inline constexpr const char* wrote = "Wrote %1 as one undo step.";
inline constexpr const char* badChapterAt = "Each chapter's at is a time like 12:40; \u201c%1\u201d is not one.";
// Mixes both forms: the chapter's time is joined on in front, and %1 takes the end of the episode.
// For an episode of 58:20 it reads "1:10:00 is past the episode's end (58:20)."
inline constexpr const char* pastEnd = " is past the episode's end (%1).";
inline constexpr const char* chapterTitle = "Each chapter has a title.";
inline constexpr const char* noChapters = "chapters holds at least one {at, title}.";
inline constexpr const char* badCover = "Each cover is {palette, font}: palette one of %1; font one of %2.";
inline constexpr const char* coversCount = "covers holds one to four looks.";
inline constexpr const char* coversThere = "Those looks are offered already; nothing changed.";
inline constexpr const char* offeredCovers = "Offered %1 covers as one undo step; the person chooses on Package.";
inline constexpr const char* referenceDescription =
    "The cover the person dropped on Package as one they like: the picture, and its ground, colour and how much "
    "stands out of it as measured here. Match its feel; never copy its words or pictures.";
inline constexpr const char* noReference = "The person has no cover on Package as a reference now.";
// Differs from noReference: a cover is still set as the reference, but its picture can no longer
// be loaded. The person has to drop it again, so another call gives the same answer.
inline constexpr const char* unreadableReference = "The picture can't be read any more.";
inline constexpr const char* measuredHere = "Measured here: %1.";

// Clip tools.
inline constexpr const char* proposeClipsDescription =
    "Offers the episode's best moments as short clips, best first, as one undo step. Each runs from and to times of "
    "the edit like 12:40.5, snapped to whole words, at most 3 minutes and best 15 to 60 seconds, with a short title "
    "in the language the episode is spoken in and a score of 0 to 100 for how well it stands alone: a strong first "
    "line, a clear ending, no context needed. Replaces the moments offered before; clips the person made from a "
    "sentence stay. The best three are picked to render.";
inline constexpr const char* listClipsDescription =
    "The clips offered, numbered in order: title, times, length, score (none for one the person made from a "
    "sentence), picked or not, what is behind the words, captions, sizes, and the words it opens and ends on.";
// Start and end move by words, not seconds, so a clip never begins or ends inside one. The sign
// gives a direction in time and not a change of length: start by -2 makes the clip two words
// longer, end by -2 makes it two words shorter.
inline constexpr const char* setClipDescription =
    "Changes one clip, by its number in list_clips, as one undo step: picked, title, what is behind the words (cover, "
    "photo, video: whoever is speaking, when it was recorded on camera; waveform), captions (word: each word lit as "
    "it is said; line; none), sizes (vertical, square, wide), or its start or end moved by whole words (negative "
    "earlier, positive later).";
inline constexpr const char* clipsCount = "clips holds one to twenty moments.";
inline constexpr const char* clipNeedsTimes = "Clip %1 needs from and to, to after from.";
inline constexpr const char* clipNeedsTitle = "Clip %1 needs a title.";
inline constexpr const char* clipScore = "Clip %1's score is 0 to 100.";
// The limit of 3:00 is written out here, in longerThanLimit and in proposeClipsDescription as "3
// minutes", so a new limit has to be changed in all three.
inline constexpr const char* clipTooLong = "Clip %1 lasts %2; a clip is at most 3:00.";
inline constexpr const char* clipsOffered = "Offered %1 clips as one undo step, the best three picked to render.";
inline constexpr const char* noClips = "No clips are offered yet.";
// When no word of a clip is heard any more it has no start, end or opening words to show, so this
// shorter line replaces clipLine. The number stays in front, which keeps the numbering of the
// other clips unbroken.
inline constexpr const char* clipAllCut = "%1. \u201c%2\u201d: every word of it is cut from the episode now.";
// QString::arg reads up to two digits after the percent sign, so %10 to %12 are markers of their
// own and not %1 with a digit behind it. %6 takes the score or fromSentence, and %7 takes picked
// or notPicked, in the order that listClipsDescription announces.
inline constexpr const char* clipLine =
    "%1. \u201c%2\u201d %3\u2013%4 (%5 s), %6, %7; behind: %8; captions: %9; sizes: %10. Opens \u201c%11\u201d, ends "
    "\u201c\u2026%12\u201d.";
inline constexpr const char* clipScoreWord = "score %1";
inline constexpr const char* fromSentence = "made from a sentence";
inline constexpr const char* picked = "picked";
inline constexpr const char* notPicked = "not picked";
// Numbers are places in the list. After propose_clips has replaced the moments offered, an old
// number can name another clip or none, so the list has to be read again before a clip is changed.
inline constexpr const char* clipNumber = "clip is a number from list_clips, 1 to %1.";
inline constexpr const char* titleEmpty = "title can't be empty.";
inline constexpr const char* behindValues = "behind is cover, photo, video or waveform.";
// Here the value itself is valid, but the episode lacks what it needs. behindValues answers an
// unknown word; this and noVideo tell the brain that another choice of background would work now.
inline constexpr const char* noPhoto = "The episode has no photo yet; the person adds one on Package.";
inline constexpr const char* noVideo = "Nothing in the episode was recorded on camera: it has no video to show.";
inline constexpr const char* captionsValues = "captions is word, line or none.";
inline constexpr const char* sizesValues = "sizes holds one or more of vertical, square, wide.";
// Covers a start moved past the end, which would leave no word, and a move beyond the first or
// last word of the episode.
inline constexpr const char* cannotMove = "It can't move so: a clip keeps at least one word, inside the episode.";
inline constexpr const char* longerThanLimit = "That would make it longer than 3:00.";
inline constexpr const char* clipChanged = "Changed clip %1, \u201c%2\u201d, as one undo step.";

// Voice and script tools.
inline constexpr const char* readVoiceDescription =
    "How the host talks on the show: a stretch of what was said in each of its latest episodes, up to ten, newest "
    "first, as \u201c[12:40] Name: words\u201d. Their words, rhythm and turns of phrase, to write in.";
// Changes only the scripts of the parts named, where write_plan replaces everything. That makes it
// the way to script a plan that already has its titles and points, without sending them all again.
inline constexpr const char* writeScriptDescription =
    "Writes parts' scripts word for word as one undo step, keeping each part's title, note and talking points: the "
    "way the host would say it, one sentence a line, citations like [2] kept where a line rests on a finding. Parts "
    "by their number in read_plan.";
inline constexpr const char* untitledEpisode = "Untitled";
inline constexpr const char* heardFrom = "From the show's last %1 episodes:";
inline constexpr const char* nothingEarlier =
    "The show has no earlier episode with a transcript yet: write it the way people talk, plainly.";
// Gives the order of calls: write_plan has to come first, because a script is stored with a part
// and needs its number.
inline constexpr const char* noParts = "The plan has no parts yet: write it with write_plan first.";
inline constexpr const char* noScripts = "scripts holds a part's number and its script, for one part or more.";
inline constexpr const char* scriptNeedsPart = "Script %1 needs the number of a part in read_plan, 1 to %2.";
inline constexpr const char* scriptEmpty = "Part %1's script is empty.";
// %1 counts the parts that were given a script in this call and %2 the parts in the plan, so
// "Wrote 2 of 5 parts' scripts" also shows that three were not touched.
inline constexpr const char* scriptsWritten = "Wrote %1 of %2 parts' scripts as one undo step.";

// Scene tools.
inline constexpr const char* readSceneDescription =
    "The scene video's script, numbered: each line's beat and its words; whether the host has recorded it and how "
    "long the reading is, or how long it would take to read.";
// The word limit is put in between head and tail, and sceneTooLong takes it as %2. The number is
// not written in either text, so both can be filled from the same value.
inline constexpr const char* writeSceneDescriptionHead =
    "Writes the scene video's script as one undo step: a short script read aloud by the host and made into a "
    "vertical video with captions, written from the episode, not cut from it. Two to eight lines, each with its beat "
    "(Hook, The twist, The proof, The ask) and its words, at most ";
inline constexpr const char* writeSceneDescriptionTail =
    " words in all; best 20 to 30 seconds read aloud. The first line is a hook that stops someone scrolling; the last "
    "names the show and the episode. In the language the episode is spoken in, written to be said. Replaces the "
    "script there is; a reading of it is set aside, to be recorded again.";
inline constexpr const char* noScene = "There is no scene video script yet: write one with write_scene.";
inline constexpr const char* sceneRecorded = "Recorded: %1 s.";
// The length is an estimate from the words, hence "about", while sceneRecorded states the length
// of a real reading. Writing the script anew sets that reading aside, so an answer can go back
// from the measured form to the estimated one.
inline constexpr const char* sceneNotRecorded = "Not recorded yet: about %1 s read aloud.";
inline constexpr const char* sceneLineCount = "lines holds two to eight lines.";
// %1 counts lines from one, as the numbered script does. Both the beat and the words must be
// there: the beat names the line's role in the script and the words are what is read aloud.
inline constexpr const char* sceneLineNeeds = "Line %1 needs its beat and its words.";
inline constexpr const char* sceneTooLong = "The script has %1 words; a scene video takes at most %2.";
inline constexpr const char* sceneWritten = "Wrote the scene video's %1 lines, about %2 s read aloud, as one undo step.";

}  // namespace Corvane::StudioToolsTexts
