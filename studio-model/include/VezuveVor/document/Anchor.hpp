#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "VezuveVor/base/EntityID.hpp"

namespace VezuveVor {

// Where a point of a clip stands. Every case carries an offset added after its own position.
struct Anchor {
  // At a frame of a take's source (raw position take start + frame).
  struct Voice {
    EntityID take;
    std::int64_t frame;
    std::optional<std::string> word;  // the word it was made at; no part in the position
    std::int64_t offset;
    bool operator==(const Voice&) const = default;
  };
  // At a raw position.
  struct Raw {
    std::int64_t frame;
    std::int64_t offset;
    bool operator==(const Raw&) const = default;
  };
  // After the start of the edited episode.
  struct Start {
    std::int64_t offset;
    bool operator==(const Start&) const = default;
  };
  // After the end of the voice.
  struct End {
    std::int64_t offset;
    bool operator==(const End&) const = default;
  };

  enum class Kind { voice, raw, start, end };

  std::variant<Voice, Raw, Start, End> value;

  static Anchor voice(EntityID take, std::int64_t frame, std::optional<std::string> word, std::int64_t offset) {
    return Anchor{Voice{std::move(take), frame, std::move(word), offset}};
  }
  static Anchor raw(std::int64_t frame, std::int64_t offset) { return Anchor{Raw{frame, offset}}; }
  static Anchor start(std::int64_t offset) { return Anchor{Start{offset}}; }
  static Anchor end(std::int64_t offset) { return Anchor{End{offset}}; }

  Kind kind() const { return static_cast<Kind>(value.index()); }
  std::int64_t offset() const;
  void setOffset(std::int64_t offset);
  // The same anchor with its offset increased by `frames`.
  Anchor shifted(std::int64_t frames) const;

  const Voice* asVoice() const { return std::get_if<Voice>(&value); }
  const Raw* asRaw() const { return std::get_if<Raw>(&value); }

  nlohmann::json toJson() const;
  static std::expected<Anchor, std::string> fromJson(const nlohmann::json& json);

  bool operator==(const Anchor&) const = default;
};

std::string_view toString(Anchor::Kind kind);

}  // namespace VezuveVor
