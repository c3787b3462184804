/*
 * Converts a source and its optional video to and from JSON, names its peaks file, and turns video
 * frame positions into seconds. The kind passes through a pair of text functions that must stay in
 * step.
 */
#include "VezuveVor/document/Source.hpp"

#include "VezuveVor/base/JsonReader.hpp"

namespace VezuveVor {

using namespace JsonReader;

// The pace is a factor in billionths: at 1000000000, frame 48000 lies at 1 second, and at
// 1001000000 it lies at 1.001 seconds. Converting to double first avoids whole-number division and
// an overflowing product.
double Source::Video::seconds(std::int64_t frame) const {
  return (static_cast<double>(frame) / 48000.0) * static_cast<double>(pace) / 1000000000.0;
}

// Derived from the id alone, so two sources with the same id would share one peaks file.
std::string Source::peaksFile() const { return "peaks/" + id.value + ".peaks"; }

std::string_view toString(Source::Kind kind) {
  switch (kind) {
    case Source::Kind::recording:
      return "recording";
    case Source::Kind::imported:
      return "imported";
    case Source::Kind::library:
      return "library";
  }
  // Reached only by a value outside the named kinds; sourceKind rejects the empty text, so such a
  // source would not read back.
  return "";
}

// Matches exactly, including case; a new kind needs a line here as well as in toString.
std::optional<Source::Kind> sourceKind(std::string_view text) {
  if (text == "recording") return Source::Kind::recording;
  if (text == "imported") return Source::Kind::imported;
  if (text == "library") return Source::Kind::library;
  return std::nullopt;
}

namespace {

Json videoJson(const Source::Video& video) { return Json{{"file", video.file}, {"pace", video.pace}}; }

Read<Source::Video> videoFromJson(const Json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  VEZUVEVOR_TRY(file, string(*checked, "file"));
  VEZUVEVOR_TRY(pace, int64(*checked, "pace"));
  return Source::Video{std::move(file), pace};
}

}  // namespace

nlohmann::json Source::toJson() const {
  Json json{{"id", id.value},   {"kind", std::string(toString(kind))},
            {"file", file},     {"channels", channels},
            {"frames", frames}, {"name", name}};
  if (video) json["video"] = videoJson(*video);
  return json;
}

std::expected<Source, std::string> Source::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  VEZUVEVOR_TRY(id, JsonReader::id(o, "id"));
  VEZUVEVOR_TRY(kind, enumeration(o, "kind", &sourceKind));
  VEZUVEVOR_TRY(file, string(o, "file"));
  VEZUVEVOR_TRY(channels, int32(o, "channels"));
  VEZUVEVOR_TRY(frames, int64(o, "frames"));
  VEZUVEVOR_TRY(name, string(o, "name"));
  std::optional<Video> video;
  // A missing video is no error, but one that is present must read completely.
  if (const Json* value = member(o, "video")) {
    auto read = videoFromJson(*value);
    // The key is added to the message so that a bad file or pace can be traced to the nested
    // object.
    if (!read) return std::unexpected(within("video", read.error()));
    video = std::move(*read);
  }
  return Source{std::move(id), kind, std::move(file), channels, frames, std::move(name), std::move(video)};
}

}  // namespace VezuveVor
