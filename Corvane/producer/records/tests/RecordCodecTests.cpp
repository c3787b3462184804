// The stored form of notes, brains, change records and rehearsal results: every case encoded to
// its golden bytes and decoded back equal, and what decoding refuses.
#include "ProducerChange.hpp"
#include "ProducerNote.hpp"
#include "ProducerRehearsal.hpp"

#include <gtest/gtest.h>

using namespace Corvane;
using Json = RecordCodec::Json;
using N = ProducerNote::Kind;
using C = ProducerChange;

namespace {

// Read once and shared by the change tests. stepText must spell the same id in upper case, since
// that is the spelling the encoder writes and the goldens are joined from it. The dereference
// counts on the text being readable as a UUID.
const VezuveVor::UUID step = *RecordCodec::uuidFrom("0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9");
constexpr std::string_view stepText = "0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9";

// value() throws when writing fails, so a test stops there instead of comparing a missing text.
std::string written(const Json& json) { return RecordCodec::write(json).value(); }

// Runs both stages of decoding, text to JSON and JSON to T, behind one result. A parse error is
// handed on unchanged, so a test can compare one error text whichever stage refused the input.
template <class T>
RecordCodec::Read<T> read(std::string_view bytes) {
  auto json = RecordCodec::parse(bytes);
  if (!json) return std::unexpected(json.error());
  return T::fromJson(*json);
}

TEST(Brain, RawValuesNamesAndOrder) {
  // Asserted rather than expected, because front() and back() of an empty list would be undefined.
  ASSERT_EQ(Brains::all.size(), 4u);
  EXPECT_EQ(Brains::all.front(), Brain::builtIn);
  EXPECT_EQ(Brains::all.back(), Brain::hosted);
  for (const Brain brain : Brains::all) EXPECT_EQ(Brains::fromRaw(Brains::rawValue(brain)), brain);
  // Raw values match by exact case: "codex" is the stored form, while "Codex" is how the note
  // texts show it. "builtin" fails against "builtIn" for the same reason.
  EXPECT_EQ(Brains::fromRaw("Codex"), std::nullopt);
  EXPECT_EQ(Brains::fromRaw("builtin"), std::nullopt);
  EXPECT_EQ(Brains::name(Brain::hosted), "Hosted Producer");
}

// The five kinds that concern a brain store its raw value under "_0". The other twelve store an
// empty object, so the key alone carries the kind.
TEST(ProducerNote, EveryCaseRoundTripsThroughItsGoldenForm) {
  struct Case {
    ProducerNote note;
    std::string_view golden;
  };
  const Case cases[] = {
      {ProducerNote(N::missing, Brain::codex), R"({"missing":{"_0":"codex"}})"},
      {ProducerNote(N::signedOut, Brain::claudeCode), R"({"signedOut":{"_0":"claudeCode"}})"},
      {ProducerNote(N::limit, Brain::hosted), R"({"limit":{"_0":"hosted"}})"},
      {ProducerNote(N::unreachable, Brain::builtIn), R"({"unreachable":{"_0":"builtIn"}})"},
      {ProducerNote(N::failed, Brain::claudeCode), R"({"failed":{"_0":"claudeCode"}})"},
      {ProducerNote(N::notReady), R"({"notReady":{}})"},
      {ProducerNote(N::tooLong), R"({"tooLong":{}})"},
      {ProducerNote(N::stopped), R"({"stopped":{}})"},
      {ProducerNote(N::needsWeb), R"({"needsWeb":{}})"},
      {ProducerNote(N::searchUnfinished), R"({"searchUnfinished":{}})"},
      {ProducerNote(N::scriptUnfinished), R"({"scriptUnfinished":{}})"},
      {ProducerNote(N::rewriteNeedsAgent), R"({"rewriteNeedsAgent":{}})"},
      {ProducerNote(N::rewriteUnfinished), R"({"rewriteUnfinished":{}})"},
      {ProducerNote(N::rehearsalNoMicrophone), R"({"rehearsalNoMicrophone":{}})"},
      {ProducerNote(N::sceneUnwritten), R"({"sceneUnwritten":{}})"},
      {ProducerNote(N::sceneUnfinished), R"({"sceneUnfinished":{}})"},
      {ProducerNote(N::noLocalModel), R"({"noLocalModel":{}})"},
  };
  // Ties the table to the number of kinds: once ProducerNote::kinds grows, this stops compiling
  // until a row is added here.
  static_assert(std::size(cases) == ProducerNote::kinds);
  for (const auto& c : cases) {
    EXPECT_EQ(written(c.note.toJson()), c.golden);
    // Decodes the golden text rather than the text just written, so matching mistakes in encoder
    // and decoder can't cancel out. A result that holds an error compares unequal to the note, so
    // nothing has to be unwrapped first.
    EXPECT_EQ(read<ProducerNote>(c.golden), c.note) << c.golden;
  }
}

// Only known case names count towards the one key allowed. {"stopped":{},"later":true} has one and
// decodes, {"later":{}} has none and fails, and "stopped" beside "tooLong" makes two and fails.
// Extra keys inside the case's object are ignored, but its value must be an object, even for kinds
// that store nothing in it.
TEST(ProducerNote, DecodingTakesOneKnownCaseAndItsBrain) {
  struct Case {
    std::string_view json;
    std::optional<ProducerNote> note;  // none: fails
    // Begins with the path of keys to the bad value, as in "missing._0: missing"; a problem with
    // the outermost value has no path.
    std::string_view problem = {};
  };
  const Case cases[] = {
      {R"({"stopped":{"extra":1}})", ProducerNote(N::stopped)},
      {R"({"stopped":{},"later":true})", ProducerNote(N::stopped)},
      {R"({"failed":{"_0":"codex","x":2}})", ProducerNote(N::failed, Brain::codex)},
      {R"({"stopped":true})", std::nullopt, "stopped: expected an object"},
      {R"({"stopped":null})", std::nullopt, "stopped: expected an object"},
      {R"({"stopped":{},"tooLong":{}})", std::nullopt, RecordCodec::notOneKey},
      {R"({})", std::nullopt, RecordCodec::notOneKey},
      {R"({"later":{}})", std::nullopt, RecordCodec::notOneKey},
      {R"({"missing":{}})", std::nullopt, "missing._0: missing"},
      {R"({"missing":{"_0":"Codex"}})", std::nullopt, "missing._0: unknown brain \"Codex\""},
      {R"({"missing":{"_0":7}})", std::nullopt, "missing._0: expected a string"},
      {R"(["stopped"])", std::nullopt, "expected an object"},
  };
  for (const auto& c : cases) {
    const auto note = read<ProducerNote>(c.json);
    if (c.note) {
      EXPECT_EQ(note, *c.note) << c.json;
    } else {
      // Must stop here if decoding succeeded, since error() may only be read from a failed result.
      ASSERT_FALSE(note) << c.json;
      EXPECT_EQ(note.error(), c.problem) << c.json;
    }
  }
}

TEST(ProducerRehearsal, RoundTripAndRequiredKeys) {
  // Absent optionals leave their keys out altogether, while the empty part and the zero count are
  // still written. Keys come out in alphabetical order, not in the order of the fields.
  const ProducerRehearsal bare{"", 3, 480000, std::nullopt, std::nullopt, 0};
  EXPECT_EQ(written(bare.toJson()), R"({"crutchCount":0,"length":480000,"number":3,"part":""})");
  EXPECT_EQ(read<ProducerRehearsal>(written(bare.toJson())), bare);
  const ProducerRehearsal full{"Cold open", 1, 13056000, 142, "um", 7};
  EXPECT_EQ(written(full.toJson()),
            R"({"crutch":"um","crutchCount":7,"length":13056000,"number":1,"part":"Cold open","wordsPerMinute":142})");
  EXPECT_EQ(read<ProducerRehearsal>(written(full.toJson())), full);
  // Optionals null read as absent; unknown keys are ignored.
  EXPECT_EQ(read<ProducerRehearsal>(
                R"({"part":"","number":3,"length":480000,"crutchCount":0,"crutch":null,"wordsPerMinute":null,"x":[]})"),
            bare);
  // The four required keys have no defaults, and numbers are not bent to fit: 3.5 is refused
  // rather than rounded, and 9223372036854775808 is 2^63, one more than a signed 64-bit integer
  // can hold.
  const std::pair<std::string_view, std::string_view> refused[] = {
      {R"({"part":"","number":3,"length":480000})", "crutchCount: missing"},
      {R"({"part":3,"number":3,"length":480000,"crutchCount":0})", "part: expected a string"},
      {R"({"part":"","number":3.5,"length":480000,"crutchCount":0})", "number: expected an integer"},
      {R"({"part":"","number":3,"length":9223372036854775808,"crutchCount":0})", "length: integer out of range"},
  };
  for (const auto& [json, problem] : refused) EXPECT_EQ(read<ProducerRehearsal>(json).error(), problem) << json;
}

// Labelled fields use their names as keys and unlabelled ones use "_0"; Step mixes both. In
// Marks{3, 0, 2, 1, 72000} the values are fillers, pauses, coughs, retakes and shorter, which the
// golden lists alphabetically. A slash is written as \/, as in "Night\/Day".
TEST(ProducerChange, EveryCaseRoundTripsThroughItsGoldenForm) {
  struct Case {
    C::Made made;
    std::string_view golden;  // the "made" object
  };
  const Case cases[] = {
      {C::Marks{3, 0, 2, 1, 72000}, R"({"marks":{"coughs":2,"fillers":3,"pauses":0,"retakes":1,"shorter":72000}})"},
      {C::Range{12, 96000}, R"({"range":{"shorter":96000,"words":12}})"},
      {C::StudioSound{true, 70, std::nullopt}, R"({"studioSound":{"on":true,"strength":70}})"},
      {C::StudioSound{false, 40, "Ada"}, R"({"studioSound":{"on":false,"strength":40,"voice":"Ada"}})"},
      {C::Step{ProcessorStep::deess, true, 355}, R"({"step":{"_0":"deess","amount":355,"on":true}})"},
      {C::Finish{std::nullopt}, R"({"finish":{}})"},
      {C::Finish{-1400}, R"({"finish":{"target":-1400}})"},
      {C::Tuned{2}, R"({"tuned":{"voices":2}})"},
      {C::Renamed{"Night/Day"}, R"({"renamed":{"_0":"Night\/Day"}})"},
      {C::Look{"forest", "Space Grotesk"}, R"({"look":{"font":"Space Grotesk","palette":"forest"}})"},
      {C::Names{2, 0}, R"({"names":{"added":2,"removed":0}})"},
      {C::Packaged{3, true, 5}, R"({"packaged":{"chapters":5,"notes":true,"titles":3}})"},
      {C::Covers{4}, R"({"covers":{"_0":4}})"},
      {C::Clips{6}, R"({"clips":{"_0":6}})"},
      {C::Clip{"The hook"}, R"({"clip":{"_0":"The hook"}})"},
      {C::Release{std::nullopt, false, "waveform"}, R"({"release":{"explicit":false,"look":"waveform"}})"},
      {C::Release{1767225600, true, "captions"}, R"({"release":{"at":1767225600,"explicit":true,"look":"captions"}})"},
      {C::Research{8, 3, 12}, R"({"research":{"added":3,"kept":8,"read":12}})"},
      {C::Script{5, 4}, R"({"script":{"cited":4,"parts":5}})"},
      {C::Voice{5, true, 3}, R"({"voice":{"episodes":3,"parts":5,"whole":true}})"},
      {C::Scene{9, 31}, R"({"scene":{"lines":9,"seconds":31}})"},
  };
  // StudioSound, Finish and Release have two rows each, with and without their optional value, so
  // 21 rows cover 18 kinds. The number of rows therefore can't prove coverage, and each kind's
  // index is ticked off instead.
  std::vector<bool> seen(C::cases);
  for (const auto& c : cases) {
    seen[c.made.index()] = true;
    const C change{c.made, step};
    // "made" sorts before "step", so the wrapper can be joined around the row's golden as text.
    const std::string golden = "{\"made\":" + std::string(c.golden) + ",\"step\":\"" + std::string(stepText) + "\"}";
    EXPECT_EQ(written(change.toJson()), golden);
    EXPECT_EQ(read<C>(golden), change) << golden;
  }
  // std::count returns a signed number; the cast keeps the comparison from mixing signed and
  // unsigned.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(C::cases));
}

// Kinds are picked by the same one-key rule as notes, with every path starting at "made". Values
// are not converted between types: "6" and true are refused as integers, and 1 is refused as a
// boolean.
TEST(ProducerChange, DecodingRefusesWhatIsNotARecord) {
  // Closes each row's object with a valid step, so only the "made" part can cause the failure.
  const std::string tail = ",\"step\":\"" + std::string(stepText) + "\"}";
  struct Case {
    std::string made;
    std::optional<C::Made> expected;
    std::string_view problem = {};
  };
  const Case cases[] = {
      {R"({"finish":{"target":null}})", C::Finish{}},
      {R"({"tuned":{"voices":2},"later":{}})", C::Tuned{2}},
      {R"({"covers":{"_0":4,"more":1}})", C::Covers{4}},
      {R"({})", std::nullopt, "made: Invalid number of keys found, expected one."},
      {R"({"tuned":{"voices":2},"covers":{"_0":1}})", std::nullopt, "made: Invalid number of keys found, expected one."},
      {R"({"step":{"_0":"reverb","on":true,"amount":1}})", std::nullopt, "made.step._0: unknown case \"reverb\""},
      {R"({"marks":{"fillers":1,"pauses":0,"coughs":0,"retakes":0}})", std::nullopt, "made.marks.shorter: missing"},
      {R"({"clips":{"_0":"6"}})", std::nullopt, "made.clips._0: expected an integer"},
      {R"({"names":{"added":true,"removed":0}})", std::nullopt, "made.names.added: expected an integer"},
      {R"({"release":{"explicit":1,"look":"waveform"}})", std::nullopt, "made.release.explicit: expected true or false"},
  };
  for (const auto& c : cases) {
    const auto change = read<C>("{\"made\":" + c.made + tail);
    if (c.expected) {
      // The message after << is evaluated only when the assertion fails, so error() is never read
      // from a good result.
      ASSERT_TRUE(change) << c.made << ": " << change.error();
      EXPECT_EQ(change->made, *c.expected);
    } else {
      ASSERT_FALSE(change) << c.made;
      EXPECT_EQ(change.error(), c.problem);
    }
  }
  // The step in lower case is the same step; anything else is none.
  EXPECT_EQ(read<C>(R"({"made":{"tuned":{"voices":1}},"step":"0a1b2c3d-4e5f-4061-8273-8495a6b7c8d9"})")->step, step);
  // Holds all 32 digits of the step, but with two misplaced hyphens instead of the usual four: the
  // right digits alone don't make a UUID.
  EXPECT_EQ(read<C>(R"({"made":{"tuned":{"voices":1}},"step":"0a1b2c3d4e5f40618273-8495a6b7c8d9-"})").error(),
            "step: not a UUID");
  EXPECT_EQ(read<C>(R"({"made":{"tuned":{"voices":1}}})").error(), "step: missing");
  // Two changes with equal contents differ when their steps differ. The extra parentheses keep the
  // commas inside the braces from splitting the macro's arguments.
  EXPECT_NE((C{C::Tuned{1}, step}), (C{C::Tuned{1}, VezuveVor::UUID::random()}));
}

TEST(ProducerChange, StageOfEachKind) {
  using S = EpisodeStage;
  // Payloads are left value-initialised, because the expected stage is given per kind. Renamed,
  // Look and Names belong to no stage.
  const std::pair<C::Made, std::optional<S>> cases[] = {
      {C::Marks{}, S::edit},     {C::Range{}, S::edit},       {C::StudioSound{}, S::mix}, {C::Step{}, S::mix},
      {C::Finish{}, S::mix},     {C::Tuned{}, S::mix},        {C::Renamed{}, std::nullopt}, {C::Look{}, std::nullopt},
      {C::Names{}, std::nullopt}, {C::Packaged{}, S::package}, {C::Covers{}, S::package}, {C::Clips{}, S::clips},
      {C::Clip{}, S::clips},     {C::Release{}, S::publish},  {C::Research{}, S::plan},  {C::Script{}, S::plan},
      {C::Voice{}, S::plan},     {C::Scene{}, S::clips},
  };
  for (const auto& [made, stage] : cases) {
    const C change{made, step};
    EXPECT_EQ(change.stage(), stage) << C::caseName(made.index());
    // The numbers are positions in Made; counted from zero in the table above, 7 and 8 are Look
    // and Names. Adding or moving a kind ahead of them means changing the numbers here. Renamed
    // has no stage either, yet is not in the brand kit.
    EXPECT_EQ(change.inBrandKit(), made.index() == 7 || made.index() == 8);
  }
}

}  // namespace
