#include "VezuveVor/document/EpisodeCoding.hpp"

#include <charconv>
#include <optional>
#include <string_view>

#include "VezuveVor/base/JsonReader.hpp"
#include "VezuveVor/base/JsonWriter.hpp"
#include "base/JsonScanner.hpp"
#include "document/EpisodeEvents.hpp"

namespace VezuveVor {

using namespace JsonReader;

namespace {

// The document as a JSON value; with its cuts and marks as empty arrays unless `lists`.
Json documentJson(const Episode& episode, bool lists) {
  Json json{{"format", episode.format},
            {"id", episode.id.value},
            {"title", episode.title},
            {"created", episode.created},
            {"sources", array(episode.sources)},
            {"takes", array(episode.takes)},
            {"tracks", array(episode.tracks)},
            {"clips", array(episode.clips)},
            {"cuts", lists ? array(episode.cuts) : Json::array()},
            {"rundown", episode.rundown.toJson()},
            {"marks", lists ? array(episode.marks) : Json::array()},
            {"language", episode.language},
            {"packaging", episode.packaging.toJson()},
            {"moments", array(episode.moments)},
            {"release", episode.release.toJson()}};
  if (episode.sound) json["sound"] = episode.sound->toJson();
  if (episode.research) json["research"] = episode.research->toJson();
  if (episode.scene) json["scene"] = episode.scene->toJson();
  return json;
}

void appendInteger(std::string& out, std::int64_t n) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// The episode's two long lists written straight into the document, as the writer lays out
// the arrays of a top-level member.
void appendCuts(std::string& out, const std::vector<Cut>& cuts) {
  if (cuts.empty()) {
    out += "[]";
    return;
  }
  out += '[';
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    out += i == 0 ? "\n    {\n      \"end\" : " : ",\n    {\n      \"end\" : ";
    appendInteger(out, cuts[i].end);
    out += ",\n      \"start\" : ";
    appendInteger(out, cuts[i].start);
    out += "\n    }";
  }
  out += "\n  ]";
}

bool appendMarks(std::string& out, const std::vector<Mark>& marks) {
  if (marks.empty()) {
    out += "[]";
    return true;
  }
  out += '[';
  for (std::size_t i = 0; i < marks.size(); ++i) {
    out += i == 0 ? "\n    {\n      \"at\" : " : ",\n    {\n      \"at\" : ";
    appendInteger(out, marks[i].at);
    out += ",\n      \"id\" : ";
    if (!JsonWriter::appendString(out, marks[i].id.value)) return false;
    out += ",\n      \"kind\" : \"";
    out += toString(marks[i].kind);
    out += "\"\n    }";
  }
  out += "\n  ]";
  return true;
}

}  // namespace

nlohmann::json EpisodeCoding::toJson(const Episode& episode) { return documentJson(episode, true); }

namespace {

// A list read from the parser's events when there is one, otherwise from the value.
template <class T>
Read<std::vector<T>> listOf(std::optional<Read<std::vector<T>>>* read, const Json& o, std::string_view key) {
  if (read != nullptr && *read) return std::move(**read);
  return records<T>(o, key);
}

Read<Episode> episodeOf(const Json& json, std::int64_t format, EpisodeEvents::Lists* lists) {
  // A format of 0 or below reads like format 2.
  if (format <= 0) format = 2;
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  Episode episode = Episode::init(EntityID{}, "", 0, {});
  VEZUVEVOR_TRY(id, JsonReader::id(o, "id"));
  VEZUVEVOR_TRY(title, string(o, "title"));
  VEZUVEVOR_TRY(created, int64(o, "created"));
  VEZUVEVOR_TRY(sources, listOf<Source>(lists ? &lists->sources : nullptr, o, "sources"));
  VEZUVEVOR_TRY(takes, listOf<Take>(lists ? &lists->takes : nullptr, o, "takes"));
  VEZUVEVOR_TRY(tracks, records<Track>(o, "tracks"));
  VEZUVEVOR_TRY(clips, records<Clip>(o, "clips"));
  VEZUVEVOR_TRY(cuts, listOf<Cut>(lists ? &lists->cuts : nullptr, o, "cuts"));
  episode.id = std::move(id);
  episode.title = std::move(title);
  episode.created = created;
  episode.sources = std::move(sources);
  episode.takes = std::move(takes);
  episode.tracks = std::move(tracks);
  episode.clips = std::move(clips);
  episode.cuts = std::move(cuts);
  if (format != 1) {
    VEZUVEVOR_TRY(rundown, record<Rundown>(o, "rundown"));
    VEZUVEVOR_TRY(marks, listOf<Mark>(lists ? &lists->marks : nullptr, o, "marks"));
    VEZUVEVOR_TRY(language, string(o, "language"));
    episode.rundown = std::move(rundown);
    episode.marks = std::move(marks);
    episode.language = std::move(language);
  }
  if (format >= 3) {
    VEZUVEVOR_TRY(sound, optionalRecord<StudioSound>(o, "sound"));
    episode.sound = std::move(sound);
  }
  if (format >= 5) {
    VEZUVEVOR_TRY(packaging, record<Packaging>(o, "packaging"));
    episode.packaging = std::move(packaging);
  }
  if (format >= 6) {
    VEZUVEVOR_TRY(moments, records<Moment>(o, "moments"));
    episode.moments = std::move(moments);
  }
  if (format >= 7) {
    VEZUVEVOR_TRY(release, record<Release>(o, "release"));
    episode.release = release;
  }
  if (format >= 9) {
    VEZUVEVOR_TRY(research, optionalRecord<Research>(o, "research"));
    episode.research = std::move(research);
  }
  if (format >= 10) {
    VEZUVEVOR_TRY(scene, optionalRecord<SceneVideo>(o, "scene"));
    episode.scene = std::move(scene);
  }
  episode.format = Episode::currentFormat;
  return episode;
}

}  // namespace

std::expected<Episode, std::string> EpisodeCoding::fromJson(const nlohmann::json& json, std::int64_t format) {
  return episodeOf(json, format, nullptr);
}

namespace {

// The document written whole from its value.
std::expected<std::string, DocumentError> encodeValue(const Episode& episode) {
  auto bytes = JsonWriter::write(documentJson(episode, true), JsonWriter::Layout::pretty);
  if (!bytes) return std::unexpected(DocumentError::damaged("not encodable: " + bytes.error()));
  return std::move(*bytes);
}

}  // namespace

std::expected<std::string, DocumentError> EpisodeCoding::encode(const Episode& episode) {
  // A value without JSON form fails as writing the whole value names it first.
  // The rest of the document is written from its value, with the two lists empty; they are then
  // written in their place, which is the only line indented by two spaces that starts with
  // their key (text has no line ends of its own in JSON).
  auto rest = JsonWriter::write(documentJson(episode, false), JsonWriter::Layout::pretty);
  if (!rest) return encodeValue(episode);
  constexpr std::string_view cutsKey = "\n  \"cuts\" : ";
  constexpr std::string_view marksKey = "\n  \"marks\" : ";
  const std::size_t cutsAt = rest->find(cutsKey) + cutsKey.size();
  const std::size_t marksAt = rest->find(marksKey, cutsAt) + marksKey.size();
  std::string bytes;
  bytes.reserve(rest->size() + episode.cuts.size() * 56 + episode.marks.size() * 96);
  bytes.append(*rest, 0, cutsAt);
  appendCuts(bytes, episode.cuts);
  bytes.append(*rest, cutsAt + 2, marksAt - cutsAt - 2);
  if (!appendMarks(bytes, episode.marks)) return encodeValue(episode);
  bytes.append(*rest, marksAt + 2);
  return bytes;
}

std::expected<Episode, DocumentError> EpisodeCoding::decode(std::string_view bytes) {
  Json json;
  std::optional<EpisodeEvents> events(std::in_place, json, defaultDepthLimit);
  bool parsed = scan(bytes, *events) == Scanned::whole;
  if (!parsed) {
    // What the scanner does not take, nlohmann judges from the start: malformed bytes, nesting
    // too deep and numbers the scanner leaves to it read as they always have.
    json = Json{};
    events.emplace(json, defaultDepthLimit);
    parsed = Json::sax_parse(bytes.begin(), bytes.end(), &*events);
  }
  if (!parsed || json.is_discarded() || !json.is_object()) {
    return std::unexpected(DocumentError::damaged("not an episode"));
  }
  const Json* formatValue = member(json, "format");
  if (formatValue == nullptr) return std::unexpected(DocumentError::damaged("not an episode"));
  auto format = int64Value(*formatValue);
  if (!format) return std::unexpected(DocumentError::damaged("not an episode"));
  if (*format > Episode::currentFormat) return std::unexpected(DocumentError::newerFormat(*format));
  auto episode = episodeOf(json, *format, &events->lists());
  if (!episode) return std::unexpected(DocumentError::damaged(episode.error()));
  auto problems = episode->problems();
  if (!problems.empty()) return std::unexpected(DocumentError::damaged(std::move(problems.front())));
  return std::move(*episode);
}

}  // namespace VezuveVor
