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

} // namespace VezuveVor::ruleTexts
