/*
 * Gives each note its sentence and its stored form. The number of the kind indexes both tables
 * below, so the enum, `noteNames` and `texts` must keep one order. Both constructors keep the rule
 * that a brain is set exactly for the kinds `aboutABrain` accepts, and `text` and `toJson` rely on
 * it by testing only `brain_`.
 */
#include "ProducerNote.hpp"

#include "RecordTexts.hpp"

#include <array>

namespace Corvane {

namespace {

namespace JR = VezuveVor::JsonReader;

// These names are what files hold: changing one makes notes already stored under it unreadable.
constexpr std::array<std::string_view, ProducerNote::kinds> noteNames{
    "missing",          "signedOut",        "limit",           "unreachable",       "failed",
    "notReady",         "tooLong",          "stopped",         "needsWeb",          "searchUnfinished",
    "scriptUnfinished", "rewriteNeedsAgent", "rewriteUnfinished", "rehearsalNoMicrophone", "sceneUnwritten",
    "sceneUnfinished",  "noLocalModel"};

// The first five begin with a space and continue the sentence that the brain's name starts; the
// rest stand alone.
constexpr std::array<std::string_view, ProducerNote::kinds> texts{
    RecordTexts::missingTail,       RecordTexts::signedOutTail,        RecordTexts::limitTail,
    RecordTexts::unreachableTail,   RecordTexts::failedTail,           RecordTexts::notReady,
    RecordTexts::tooLong,           RecordTexts::stopped,              RecordTexts::needsWeb,
    RecordTexts::searchUnfinished,  RecordTexts::scriptUnfinished,     RecordTexts::rewriteNeedsAgent,
    RecordTexts::rewriteUnfinished, RecordTexts::rehearsalNoMicrophone, RecordTexts::sceneUnwritten,
    RecordTexts::sceneUnfinished,   RecordTexts::noLocalModel};

std::size_t index(ProducerNote::Kind kind) { return static_cast<std::size_t>(kind); }

}  // namespace

ProducerNote::ProducerNote(Kind kind) : kind_(kind) {
  // A kind about a brain needs one; the built-in model stands in rather than leaving it unset.
  if (aboutABrain(kind)) brain_ = Brain::builtIn;
}

ProducerNote::ProducerNote(Kind kind, Brain brain) : kind_(kind) {
  // A brain given with any other kind is dropped, so it cannot affect equality, the text or the
  // stored form.
  if (aboutABrain(kind)) brain_ = brain;
}

std::string ProducerNote::text() const {
  std::string text;
  if (brain_) text = Brains::name(*brain_);
  // The hosted brain is signed in to through Corvane's own account, not in a terminal.
  if (kind_ == Kind::signedOut && brain_ == Brain::hosted)
    text += RecordTexts::hostedSignedOutTail;
  else
    text += texts[index(kind_)];
  return text;
}

RecordCodec::Json ProducerNote::toJson() const {
  // A note without a brain still needs an object as its payload, because `oneCase` refuses
  // anything else.
  RecordCodec::Json payload = brain_ ? RecordCodec::unlabelled(std::string(Brains::rawValue(*brain_)))
                                     : RecordCodec::Json::object();
  return RecordCodec::tagged(noteNames[index(kind_)], std::move(payload));
}

RecordCodec::Read<ProducerNote> ProducerNote::fromJson(const RecordCodec::Json& json) {
  VEZUVEVOR_TRY(found, RecordCodec::oneCase(json, noteNames));
  // The cast is in range, since `oneCase` returns a position in `noteNames`, which has one name
  // for each kind.
  const auto kind = static_cast<Kind>(found.index);
  if (!aboutABrain(kind)) return ProducerNote(kind);
  const std::string_view name = noteNames[found.index];
  const auto raw = JR::string(*found.payload, RecordCodec::only);
  if (!raw) return std::unexpected(JR::within(name, raw.error()));
  const auto brain = Brains::fromRaw(*raw);
  // An unknown brain fails the read and is not replaced by the built-in one.
  if (!brain) return std::unexpected(JR::within(name, JR::at(RecordCodec::only, "unknown brain \"" + *raw + "\"")));
  return ProducerNote(kind, *brain);
}

}  // namespace Corvane
