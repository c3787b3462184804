#pragma once
#include <string_view>

// The texts of the model's rules, as callers and the Producer read them. A problem is built by
// plain concatenation: an identifier, field or number, then one of these phrases.
namespace VezuveVor::ruleTexts {

// Rundown, marks and language.
inline constexpr std::string_view usedTwice = " used twice";
inline constexpr std::string_view inMissingPart = " is in a missing part";
inline constexpr std::string_view beforeEpisode = " is before the episode";
inline constexpr std::string_view outOfOrder = " is out of order";
inline constexpr std::string_view language = "language ";

// Research.
inline constexpr std::string_view researchLength = "research length ";
inline constexpr std::string_view researchRead = "research read ";
inline constexpr std::string_view researchPlaces = "research places ";
inline constexpr std::string_view placePrefix = "VezuveVor.Brief.Place.";
inline constexpr std::string_view noteAddedTwice = "a note added twice";
inline constexpr std::string_view note = "note ";
inline constexpr std::string_view outsideNotes = " is outside notes/";
inline constexpr std::string_view finding = "finding ";
inline constexpr std::string_view findingYear = " year ";
inline constexpr std::string_view findingAddress = " address";
inline constexpr std::string_view findingNote = " note";

// Studio sound.
inline constexpr std::string_view soundStrength = "studio sound strength ";
inline constexpr std::string_view sound = "studio sound ";
inline constexpr std::string_view soundTarget = "studio sound target ";
inline constexpr std::string_view soundVoice = "studio sound voice ";
inline constexpr std::string_view notAVoiceTrack = " is not a voice track";
inline constexpr std::string_view twice = " twice";
inline constexpr std::string_view strength = " strength ";

// Moments.
inline constexpr std::string_view moment = "moment ";
inline constexpr std::string_view momentSpan = "..<";
inline constexpr std::string_view momentScore = " score ";
inline constexpr std::string_view momentSizes = " sizes ";
inline constexpr std::string_view sizePrefix = "VezuveVor.Moment.Size.";

// Scene video.
inline constexpr std::string_view sceneLinesRepeat = "scene lines repeat an id";
inline constexpr std::string_view sceneBehindVideo = "scene behind video";
inline constexpr std::string_view sceneVoice = "scene voice ";
inline constexpr std::string_view sceneVoiceFrames = " frames";
inline constexpr std::string_view sceneWordTimes = "scene word times";

// Episode: format, time bound, identifiers, sources, tracks, takes, clips, chapters and cuts.
inline constexpr std::string_view format = "format ";
inline constexpr std::string_view timesBeyond = " times beyond ";
inline constexpr std::string_view has = " has ";
inline constexpr std::string_view frames = " frames";
inline constexpr std::string_view channels = " channels";
inline constexpr std::string_view outsidePackage = " is outside the package";
// A package file that cannot be read or written, before the system's reason.
inline constexpr std::string_view packageFileFailed = "a file of the package cannot be read or written: ";
inline constexpr std::string_view videoPace = " video pace ";
inline constexpr std::string_view level = " level ";
inline constexpr std::string_view colour = " colour ";
inline constexpr std::string_view hasNoSource = " has no source";
inline constexpr std::string_view notOnVoiceTrack = " is not on a voice track";
inline constexpr std::string_view plays = " plays ";
inline constexpr std::string_view upTo = "..<";
inline constexpr std::string_view of = " of ";
inline constexpr std::string_view startsBeforeEpisode = " starts before the episode";
inline constexpr std::string_view hasNoTrack = " has no track";
inline constexpr std::string_view onVoiceTrack = " is on a voice track";
inline constexpr std::string_view stretchedNoLoop = " is stretched but does not loop";
inline constexpr std::string_view hasLength = " has length ";
inline constexpr std::string_view hasPhase = " has phase ";
inline constexpr std::string_view negativeFade = " has a negative fade";
inline constexpr std::string_view ducks = " ducks ";
inline constexpr std::string_view badLevelPoint = " has a bad level point";
inline constexpr std::string_view missingTake = " is tied to a missing take";
inline constexpr std::string_view outsideTake = " is tied outside its take";
inline constexpr std::string_view chapterAt = "chapter at ";
inline constexpr std::string_view cut = "cut ";
// After the rules above: an identifier that becomes part of a file name must be usable as one.
inline constexpr std::string_view notAFileName = " is not usable as a file name";

// Transcripts and the hosted speech-to-text answer.
inline constexpr std::string_view transcriptFormat = "format ";
inline constexpr std::string_view transcriptWord = "word ";
inline constexpr std::string_view transcriptAt = " at ";
inline constexpr std::string_view transcriptUpTo = "..<";
inline constexpr std::string_view transcriptSpeaker = " speaker ";
inline constexpr std::string_view notATranscript = "not a transcript";
inline constexpr std::string_view notEncodable = "not encodable: ";
inline constexpr std::string_view notAScribeAnswer = "not a Scribe answer: ";
inline constexpr std::string_view noWords = "no words";

// The ID3 tag: frames beyond the 28 bits of the header's size field.
inline constexpr std::string_view tagTooLarge = "the tag would be larger than an ID3v2.3 tag can state (256 MiB)";

}  // namespace VezuveVor::ruleTexts
