/*
 * Carries a change to and from JSON and tells which part of the work it belongs to. The variant
 * `made` drives all of it: its index picks the case name, its type picks the payload writer, and
 * on reading, the position of the name found picks a reader from a table. Names, variant
 * alternatives and readers therefore share one order. Errors travel back as values, gaining the
 * case name and then "made" as context on the way out.
 */
#include "ProducerChange.hpp"

#include <array>

namespace Corvane {

namespace {

namespace JR = VezuveVor::JsonReader;
using Json = RecordCodec::Json;
// Holds either the value read or an error; the readers pass failure on with std::unexpected and do
// not throw.
template <class T>
using Read = RecordCodec::Read<T>;
using C = ProducerChange;

// Position is meaning: entry N names alternative N of C::Made, so `look` at 7 must be the
// alternative with index 7. These texts are also the stored form, so renaming one makes records
// already written under the old name unreadable, and a new case needs its name at the matching
// place.
constexpr std::array<std::string_view, C::cases> changeNames{
    "marks", "range", "studioSound", "step",    "finish",   "tuned",  "renamed", "look",  "names",
    "packaged", "covers", "clips",    "clip",    "release", "research", "script", "voice", "scene"};

// The key under which a payload keeps a value that has no label of its own; writers and readers
// must agree on it.
constexpr std::string_view only = RecordCodec::only;

// The payload object of each case, written.
Json payload(const C::Marks& m) {
  return {{"fillers", m.fillers}, {"pauses", m.pauses}, {"coughs", m.coughs}, {"retakes", m.retakes}, {"shorter", m.shorter}};
}
Json payload(const C::Range& m) { return {{"words", m.words}, {"shorter", m.shorter}}; }
Json payload(const C::StudioSound& m) {
  // The voice is added only when there is one, so its absence is stored as a missing key and not
  // as an empty text.
  Json json = {{"on", m.on}, {"strength", m.strength}};
  if (m.voice) json["voice"] = *m.voice;
  return json;
}
Json payload(const C::Step& m) {
  // The step itself goes under the unlabelled key, next to two labelled fields, and is stored by
  // its raw text, so reordering the enum does not change what saved records mean.
  return {{std::string(only), std::string(ProcessorSteps::rawValue(m.step))}, {"on", m.on}, {"amount", m.amount}};
}
Json payload(const C::Finish& m) {
  // Starting from an explicit object means a finish without a target is still written as an
  // object, with no keys in it.
  Json json = Json::object();
  if (m.target) json["target"] = *m.target;
  return json;
}
Json payload(const C::Tuned& m) { return {{"voices", m.voices}}; }
Json payload(const C::Renamed& m) { return RecordCodec::unlabelled(m.title); }
Json payload(const C::Look& m) { return {{"palette", m.palette}, {"font", m.font}}; }
Json payload(const C::Names& m) { return {{"added", m.added}, {"removed", m.removed}}; }
Json payload(const C::Packaged& m) { return {{"titles", m.titles}, {"notes", m.notes}, {"chapters", m.chapters}}; }
Json payload(const C::Covers& m) { return RecordCodec::unlabelled(m.count); }
Json payload(const C::Clips& m) { return RecordCodec::unlabelled(m.count); }
Json payload(const C::Clip& m) { return RecordCodec::unlabelled(m.title); }
Json payload(const C::Release& m) {
  // The key stays "explicit" although the member is isExplicit, since `explicit` is a reserved
  // word in C++.
  Json json = {{"explicit", m.isExplicit}, {"look", m.look}};
  if (m.at) json["at"] = *m.at;
  return json;
}
Json payload(const C::Research& m) { return {{"kept", m.kept}, {"added", m.added}, {"read", m.read}}; }
Json payload(const C::Script& m) { return {{"parts", m.parts}, {"cited", m.cited}}; }
Json payload(const C::Voice& m) { return {{"parts", m.parts}, {"whole", m.whole}, {"episodes", m.episodes}}; }
Json payload(const C::Scene& m) { return {{"lines", m.lines}, {"seconds", m.seconds}}; }

// The payload object of each case, read.
template <class M>
Read<M> read(const Json& o);

// Each specialization mirrors the payload writer of its case, key for key. Fields are read one by
// one, and the first that is missing or of the wrong kind ends the read with its error, so no
// half-filled value comes out. The braces fill the struct by position, so their order must follow
// its members.
template <>
Read<C::Marks> read(const Json& o) {
  VEZUVEVOR_TRY(fillers, JR::int64(o, "fillers"));
  VEZUVEVOR_TRY(pauses, JR::int64(o, "pauses"));
  VEZUVEVOR_TRY(coughs, JR::int64(o, "coughs"));
  VEZUVEVOR_TRY(retakes, JR::int64(o, "retakes"));
  VEZUVEVOR_TRY(shorter, JR::int64(o, "shorter"));
  return C::Marks{fillers, pauses, coughs, retakes, shorter};
}
template <>
Read<C::Range> read(const Json& o) {
  VEZUVEVOR_TRY(words, JR::int64(o, "words"));
  VEZUVEVOR_TRY(shorter, JR::int64(o, "shorter"));
  return C::Range{words, shorter};
}
template <>
Read<C::StudioSound> read(const Json& o) {
  VEZUVEVOR_TRY(on, JR::boolean(o, "on"));
  VEZUVEVOR_TRY(strength, JR::int64(o, "strength"));
  VEZUVEVOR_TRY(voice, JR::optionalString(o, "voice"));
  return C::StudioSound{on, strength, std::move(voice)};
}
template <>
Read<C::Step> read(const Json& o) {
  // Goes through fromRaw, so a step text outside the eight known ones is an error and does not
  // fall back to some default step.
  VEZUVEVOR_TRY(step, JR::enumeration<ProcessorStep>(o, only, &ProcessorSteps::fromRaw));
  VEZUVEVOR_TRY(on, JR::boolean(o, "on"));
  VEZUVEVOR_TRY(amount, JR::int64(o, "amount"));
  return C::Step{step, on, amount};
}
template <>
Read<C::Finish> read(const Json& o) {
  VEZUVEVOR_TRY(target, JR::optionalInt64(o, "target"));
  return C::Finish{target};
}
template <>
Read<C::Tuned> read(const Json& o) {
  VEZUVEVOR_TRY(voices, JR::int64(o, "voices"));
  return C::Tuned{voices};
}
template <>
Read<C::Renamed> read(const Json& o) {
  // Matches the writer's RecordCodec::unlabelled: the title is the payload's one value, stored
  // under the shared key.
  VEZUVEVOR_TRY(title, JR::string(o, only));
  return C::Renamed{std::move(title)};
}
template <>
Read<C::Look> read(const Json& o) {
  VEZUVEVOR_TRY(palette, JR::string(o, "palette"));
  VEZUVEVOR_TRY(font, JR::string(o, "font"));
  return C::Look{std::move(palette), std::move(font)};
}
template <>
Read<C::Names> read(const Json& o) {
  VEZUVEVOR_TRY(added, JR::int64(o, "added"));
  VEZUVEVOR_TRY(removed, JR::int64(o, "removed"));
  return C::Names{added, removed};
}
template <>
Read<C::Packaged> read(const Json& o) {
  VEZUVEVOR_TRY(titles, JR::int64(o, "titles"));
  VEZUVEVOR_TRY(notes, JR::boolean(o, "notes"));
  VEZUVEVOR_TRY(chapters, JR::int64(o, "chapters"));
  return C::Packaged{titles, notes, chapters};
}
template <>
Read<C::Covers> read(const Json& o) {
  VEZUVEVOR_TRY(count, JR::int64(o, only));
  return C::Covers{count};
}
template <>
Read<C::Clips> read(const Json& o) {
  VEZUVEVOR_TRY(count, JR::int64(o, only));
  return C::Clips{count};
}
template <>
Read<C::Clip> read(const Json& o) {
  VEZUVEVOR_TRY(title, JR::string(o, only));
  return C::Clip{std::move(title)};
}
template <>
Read<C::Release> read(const Json& o) {
  // The time is optional here just as the writer leaves it out when unset; the other two fields
  // are required.
  VEZUVEVOR_TRY(at, JR::optionalInt64(o, "at"));
  VEZUVEVOR_TRY(isExplicit, JR::boolean(o, "explicit"));
  VEZUVEVOR_TRY(look, JR::string(o, "look"));
  return C::Release{at, isExplicit, std::move(look)};
}
template <>
Read<C::Research> read(const Json& o) {
  VEZUVEVOR_TRY(kept, JR::int64(o, "kept"));
  VEZUVEVOR_TRY(added, JR::int64(o, "added"));
  // The local has another name than its key "read", which leaves `read` to mean the function
  // template.
  VEZUVEVOR_TRY(sourcesRead, JR::int64(o, "read"));
  return C::Research{kept, added, sourcesRead};
}
template <>
Read<C::Script> read(const Json& o) {
  VEZUVEVOR_TRY(parts, JR::int64(o, "parts"));
  VEZUVEVOR_TRY(cited, JR::int64(o, "cited"));
  return C::Script{parts, cited};
}
template <>
Read<C::Voice> read(const Json& o) {
  VEZUVEVOR_TRY(parts, JR::int64(o, "parts"));
  VEZUVEVOR_TRY(whole, JR::boolean(o, "whole"));
  VEZUVEVOR_TRY(episodes, JR::int64(o, "episodes"));
  return C::Voice{parts, whole, episodes};
}
template <>
Read<C::Scene> read(const Json& o) {
  VEZUVEVOR_TRY(lines, JR::int64(o, "lines"));
  VEZUVEVOR_TRY(seconds, JR::int64(o, "seconds"));
  return C::Scene{lines, seconds};
}

// The readers of the cases, by position.
using Reader = Read<C::Made> (*)(const Json&);
// Builds the table at compile time, one entry for each index in the pack, so a new alternative
// without a read specialization fails at link time at the latest.
template <std::size_t... I>
constexpr std::array<Reader, C::cases> readers(std::index_sequence<I...>) {
  // The plus turns each captureless lambda into a plain function pointer, giving entries of
  // different payload types the one type Reader.
  return {+[](const Json& o) -> Read<C::Made> {
    using M = std::variant_alternative_t<I, C::Made>;
    auto made = read<M>(o);
    if (!made) return std::unexpected(std::move(made.error()));
    // Constructing by index ties the result to the position it was looked up by: what was read
    // under changeNames[I] comes back with index I.
    return C::Made{std::in_place_index<I>, std::move(*made)};
  }...};
}
constexpr auto caseReaders = readers(std::make_index_sequence<C::cases>{});

Read<C::Made> readMade(const Json& json) {
  // Matches the JSON against the known names and yields the position of the case together with its
  // payload. That position is valid for caseReaders as well, since both tables have C::cases
  // entries in the same order.
  VEZUVEVOR_TRY(found, RecordCodec::oneCase(json, changeNames));
  auto made = caseReaders[found.index](*found.payload);
  // Puts the case name around the error, so a bad `words` field is reported as lying within
  // "range".
  if (!made) return std::unexpected(JR::within(changeNames[found.index], made.error()));
  return made;
}

}  // namespace

// An index past the last case gives an empty text instead of reading beyond the table.
std::string_view ProducerChange::caseName(std::size_t index) { return index < changeNames.size() ? changeNames[index] : ""; }

// These two cases have no stage either; a rename has no stage and is not in the brand kit.
bool ProducerChange::inBrandKit() const {
  return std::holds_alternative<Look>(made) || std::holds_alternative<Names>(made);
}

// Chosen at compile time for each alternative. Renamed, Look and Names match none of the tests and
// end at nullopt, and a newly added case would do the same without any compiler message, so it
// needs its place here by hand.
std::optional<EpisodeStage> ProducerChange::stage() const {
  return std::visit(
      [](const auto& m) -> std::optional<EpisodeStage> {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, Marks> || std::is_same_v<M, Range>) return EpisodeStage::edit;
        if constexpr (std::is_same_v<M, StudioSound> || std::is_same_v<M, Step> || std::is_same_v<M, Finish> ||
                      std::is_same_v<M, Tuned>)
          return EpisodeStage::mix;
        if constexpr (std::is_same_v<M, Packaged> || std::is_same_v<M, Covers>) return EpisodeStage::package;
        if constexpr (std::is_same_v<M, Clips> || std::is_same_v<M, Clip> || std::is_same_v<M, Scene>)
          return EpisodeStage::clips;
        if constexpr (std::is_same_v<M, Release>) return EpisodeStage::publish;
        if constexpr (std::is_same_v<M, Research> || std::is_same_v<M, Script> || std::is_same_v<M, Voice>)
          return EpisodeStage::plan;
        return std::nullopt;
      },
      made);
}

// A Range of 12 words and 3 shorter gets the payload {"words": 12, "shorter": 3}, tagged with
// "range" and placed under "made". The outer "step" is the change's own UUID and has nothing to do
// with the case that is also called "step".
RecordCodec::Json ProducerChange::toJson() const {
  Json kind = RecordCodec::tagged(changeNames[made.index()], std::visit([](const auto& m) { return payload(m); }, made));
  return {{"made", std::move(kind)}, {"step", RecordCodec::uuidText(step)}};
}

// The reverse of toJson: both "made" and "step" are required, and "made" is read first, so when
// both are bad its error is the one reported.
RecordCodec::Read<ProducerChange> ProducerChange::fromJson(const RecordCodec::Json& json) {
  VEZUVEVOR_TRY(object, JR::object(json));
  // A missing member comes back as a null pointer, which must be tested before readMade takes it
  // by reference.
  const Json* made = JR::member(*object, "made");
  if (made == nullptr) return std::unexpected(JR::at("made", "missing"));
  auto read = readMade(*made);
  if (!read) return std::unexpected(JR::within("made", read.error()));
  VEZUVEVOR_TRY(step, RecordCodec::uuid(*object, "step"));
  return ProducerChange{std::move(*read), step};
}

}  // namespace Corvane
