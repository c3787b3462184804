#include "VezuveVor/document/Anchor.hpp"

#include "VezuveVor/base/JsonReader.hpp"

namespace VezuveVor {

using namespace JsonReader;

std::int64_t Anchor::offset() const {
  return std::visit([](const auto& anchor) { return anchor.offset; }, value);
}

void Anchor::setOffset(std::int64_t offset) {
  std::visit([offset](auto& anchor) { anchor.offset = offset; }, value);
}

Anchor Anchor::shifted(std::int64_t frames) const {
  Anchor moved = *this;
  moved.setOffset(offset() + frames);
  return moved;
}

std::string_view toString(Anchor::Kind kind) {
  switch (kind) {
    case Anchor::Kind::voice:
      return "voice";
    case Anchor::Kind::raw:
      return "raw";
    case Anchor::Kind::start:
      return "start";
    case Anchor::Kind::end:
      return "end";
  }
  return "";
}

nlohmann::json Anchor::toJson() const {
  Json json{{"kind", std::string(toString(kind()))}, {"offset", offset()}};
  if (const Voice* voice = asVoice()) {
    json["take"] = voice->take.value;
    json["frame"] = voice->frame;
    if (voice->word) json["word"] = *voice->word;
  } else if (const Raw* raw = asRaw()) {
    json["frame"] = raw->frame;
  }
  return json;
}

std::expected<Anchor, std::string> Anchor::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  // The offset is read first and belongs to every kind; keys of other kinds are not read.
  VEZUVEVOR_TRY(offset, int64(o, "offset"));
  VEZUVEVOR_TRY(kind, string(o, "kind"));
  if (kind == "voice") {
    VEZUVEVOR_TRY(take, id(o, "take"));
    VEZUVEVOR_TRY(frame, int64(o, "frame"));
    VEZUVEVOR_TRY(word, optionalString(o, "word"));
    return Anchor::voice(std::move(take), frame, std::move(word), offset);
  }
  if (kind == "raw") {
    VEZUVEVOR_TRY(frame, int64(o, "frame"));
    return Anchor::raw(frame, offset);
  }
  if (kind == "start") return Anchor::start(offset);
  if (kind == "end") return Anchor::end(offset);
  return std::unexpected("unknown anchor " + kind);
}

}  // namespace VezuveVor
