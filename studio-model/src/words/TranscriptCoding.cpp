/*
 * Turns a transcript into compact JSON bytes and back. Encoding fails only when the writer refuses
 * the document. Decoding runs in stages: parse, check the format number, read the fields, then ask
 * the finished transcript for its problems. The format comes first so that a transcript in a newer
 * format is reported as newer and not as damage.
 */
#include "VezuveVor/words/TranscriptCoding.hpp"

#include "VezuveVor/base/JsonReader.hpp"
#include "VezuveVor/base/JsonWriter.hpp"
#include "VezuveVor/base/RuleTexts.hpp"

namespace VezuveVor::TranscriptCoding {
namespace {

using JsonReader::Json;
using JsonReader::Read;

// Matches exactly, case included. encode writes name(word.kind), so these spellings have to agree
// with name() or an encoded transcript will not decode.
std::optional<Transcript::Word::Kind> kindNamed(std::string_view text) {
  if (text == "word") return Transcript::Word::Kind::word;
  if (text == "sound") return Transcript::Word::Kind::sound;
  return std::nullopt;
}

Read<Transcript::Word> readWord(const Json& json) {
  VEZUVEVOR_TRY(object, JsonReader::object(json));
  VEZUVEVOR_TRY(text, JsonReader::string(*object, "text"));
  VEZUVEVOR_TRY(start, JsonReader::int64(*object, "start"));
  VEZUVEVOR_TRY(end, JsonReader::int64(*object, "end"));
  VEZUVEVOR_TRY(kind, JsonReader::enumeration(*object, "kind", &kindNamed));
  VEZUVEVOR_TRY(speaker, JsonReader::int64(*object, "speaker"));
  // Filled by position: start, end and speaker are all integers, so a swapped pair would still
  // compile.
  return Transcript::Word{std::move(text), start, end, kind, speaker};
}

Read<Transcript> readTranscript(const Json& document) {
  Transcript transcript;
  VEZUVEVOR_TRY(format, JsonReader::int64(document, "format"));
  VEZUVEVOR_TRY(language, JsonReader::string(document, "language"));
  const Json* words = JsonReader::member(document, "words");
  if (!words) return std::unexpected(JsonReader::at("words", "missing"));
  if (!words->is_array()) return std::unexpected(JsonReader::at("words", "expected an array"));
  transcript.format = format;
  transcript.language = std::move(language);
  transcript.words.reserve(words->size());
  for (std::size_t i = 0; i < words->size(); ++i) {
    auto word = readWord((*words)[i]);
    // Adds the list's name and the index to the word's own error. One bad word fails the whole
    // transcript.
    if (!word) return std::unexpected(JsonReader::within("words", i, word.error()));
    transcript.words.push_back(std::move(*word));
  }
  return transcript;
}

}  // namespace

std::expected<std::string, TranscriptError> encode(const Transcript& transcript) {
  Json words = Json::array();
  for (const auto& word : transcript.words) {
    words.push_back(Json{{"text", word.text},
                         {"start", word.start},
                         {"end", word.end},
                         {"kind", name(word.kind)},
                         {"speaker", word.speaker}});
  }
  Json document{{"format", transcript.format}, {"language", transcript.language}, {"words", std::move(words)}};
  auto bytes = JsonWriter::write(document, JsonWriter::Layout::compact);
  if (!bytes) return std::unexpected(TranscriptError::damage(std::string(ruleTexts::notEncodable) + bytes.error()));
  return std::move(*bytes);
}

std::expected<Transcript, TranscriptError> decode(std::string_view bytes) {
  auto document = JsonReader::parse(bytes);
  if (!document || !document->is_object())
    return std::unexpected(TranscriptError::damage(std::string(ruleTexts::notATranscript)));
  const Json* format = JsonReader::member(*document, "format");
  auto number = format ? JsonReader::int64Value(*format) : std::unexpected(std::string());
  // A missing format and one that is not an integer both end here, with the same message; the
  // error text held in number is dropped.
  if (!number) return std::unexpected(TranscriptError::damage(std::string(ruleTexts::notATranscript)));
  if (*number > Transcript::currentFormat) return std::unexpected(TranscriptError::newer(*number));

  auto transcript = readTranscript(*document);
  if (!transcript) return std::unexpected(TranscriptError::damage(transcript.error()));
  auto problems = transcript->problems();
  // Only the first problem is reported, even when there are several.
  if (!problems.empty()) return std::unexpected(TranscriptError::damage(problems.front()));
  return std::move(*transcript);
}

}  // namespace VezuveVor::TranscriptCoding
