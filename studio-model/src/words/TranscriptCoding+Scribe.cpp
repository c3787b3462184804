/*
 * Converts a speech recognition answer in JSON into a checked Transcript. scribe() parses the
 * bytes, readAnswer() and readEntry() check the layout and copy the fields, and scribe() then
 * filters the entries, numbers the speakers and converts seconds to frames. The words are sorted
 * and put through Transcript::problems() before they are returned. A failure at any of these
 * stages becomes a damage error.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "VezuveVor/base/JsonReader.hpp"
#include "VezuveVor/base/RuleTexts.hpp"
#include "VezuveVor/time/Frames.hpp"
#include "VezuveVor/base/Text.hpp"
#include "VezuveVor/words/TranscriptCoding.hpp"

namespace VezuveVor::TranscriptCoding {
namespace {

using JsonReader::Json;
using JsonReader::Read;

struct Entry {
  std::string text;
  std::optional<double> start;
  std::optional<double> end;
  std::string type;
  std::optional<std::string> speaker;
};

// A missing word list stays distinct from an empty one: scribe() rejects the first, while the
// second gives a transcript without words.
struct Answer {
  std::optional<std::string> language;
  std::optional<std::vector<Entry>> words;
};

// Only text and type are required. Times and speaker may be absent, which scribe() deals with
// entry by entry.
Read<Entry> readEntry(const Json& json) {
  VEZUVEVOR_TRY(object, JsonReader::object(json));
  VEZUVEVOR_TRY(text, JsonReader::string(*object, "text"));
  VEZUVEVOR_TRY(start, JsonReader::optionalNumber(*object, "start"));
  VEZUVEVOR_TRY(end, JsonReader::optionalNumber(*object, "end"));
  VEZUVEVOR_TRY(type, JsonReader::string(*object, "type"));
  VEZUVEVOR_TRY(speaker, JsonReader::optionalString(*object, "speaker_id"));
  return Entry{std::move(text), start, end, std::move(type), std::move(speaker)};
}

// Reads the answer's layout; a description of the first mismatch otherwise.
Read<Answer> readAnswer(const Json& json) {
  VEZUVEVOR_TRY(object, JsonReader::object(json));
  VEZUVEVOR_TRY(language, JsonReader::optionalString(*object, "language_code"));
  Answer answer{std::move(language), std::nullopt};
  const Json* words = JsonReader::member(*object, "words");
  if (!words) return answer;
  if (!words->is_array()) return std::unexpected(JsonReader::at("words", "expected an array"));
  answer.words.emplace();
  answer.words->reserve(words->size());
  for (std::size_t i = 0; i < words->size(); ++i) {
    auto entry = readEntry((*words)[i]);
    // Adds the entry's index to the message, so the error tells which word was malformed.
    if (!entry) return std::unexpected(JsonReader::within("words", i, entry.error()));
    answer.words->push_back(std::move(*entry));
  }
  return answer;
}

// Rounds to the nearest frame and clamps to the range a transcript accepts, so a negative time
// becomes 0. The upper check comes before llround, whose result is unspecified for values that do
// not fit. The argument must not be NaN, which would pass both comparisons.
std::int64_t framesOf(double seconds) {
  constexpr double longest = 22906492.0;  // seconds; its frames stay just under the time limit
  if (seconds < 0) return 0;
  if (seconds > longest) return std::int64_t(22906492) * framesPerSecond;
  return std::llround(seconds * double(framesPerSecond));
}

bool isSoundTrim(char32_t c) { return c == U'[' || c == U']' || c == U'(' || c == U')' || Text::isWhiteSpace(c); }

std::string_view trimSound(std::string_view text) { return Text::trim(text, &isSoundTrim); }

}  // namespace

std::expected<Transcript, TranscriptError> scribe(std::string_view bytes) {
  auto document = JsonReader::parse(bytes);
  if (!document)
    return std::unexpected(TranscriptError::damage(std::string(ruleTexts::notAScribeAnswer) + document.error()));
  auto answer = readAnswer(*document);
  if (!answer)
    return std::unexpected(TranscriptError::damage(std::string(ruleTexts::notAScribeAnswer) + answer.error()));
  if (!answer->words) return std::unexpected(TranscriptError::damage(std::string(ruleTexts::noWords)));

  std::vector<std::pair<std::string, std::int64_t>> speakers;
  std::vector<Transcript::Word> words;
  for (const Entry& entry : *answer->words) {
    if (entry.type == "spacing") continue;
    // An entry without usable times cannot be placed, so it is left out without failing the whole
    // answer. This also keeps NaN from framesOf().
    if (!entry.start || !entry.end || !std::isfinite(*entry.start) || !std::isfinite(*entry.end)) continue;
    std::string_view text = Text::trimWhiteSpace(entry.text);
    if (text.empty()) continue;
    // Any type other than a sound event counts as a word.
    auto kind = entry.type == "audio_event" ? Transcript::Word::Kind::sound : Transcript::Word::Kind::word;
    std::int64_t speaker = 0;
    if (entry.speaker) {
      // Speakers are numbered by first appearance among the entries kept: ids b, a, b become 0, 1,
      // 0. An entry without an id gets 0.
      auto known = std::ranges::find(speakers, *entry.speaker, &std::pair<std::string, std::int64_t>::first);
      if (known != speakers.end()) {
        speaker = known->second;
      } else {
        speaker = std::int64_t(speakers.size());
        speakers.emplace_back(*entry.speaker, speaker);
      }
    }
    std::int64_t start = framesOf(*entry.start);
    // An end before its start is raised to the start, because problems() would otherwise reject
    // the transcript.
    std::int64_t end = std::max(start, framesOf(*entry.end));
    // Sounds lose their brackets, so "[laughter]" is stored as "laughter".
    if (kind == Transcript::Word::Kind::sound) text = trimSound(text);
    words.push_back(Transcript::Word{std::string(text), start, end, kind, speaker});
  }
  // problems() demands starts that never go back; entries starting together keep the answer's
  // order.
  std::ranges::stable_sort(words, {}, &Transcript::Word::start);

  Transcript transcript(answer->language.value_or(""), std::move(words));
  auto problems = transcript.problems();
  // Only the first problem is passed on.
  if (!problems.empty()) return std::unexpected(TranscriptError::damage(problems.front()));
  return transcript;
}

}  // namespace VezuveVor::TranscriptCoding
