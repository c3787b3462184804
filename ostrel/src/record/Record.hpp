#pragma once
// A session's record file: one JSON object a line, appended only.
#include "protocol/Error.hpp"
#include "record/Line.hpp"
#include <expected>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel::record {

struct Native {
  std::string id;             // the provider's own session id
  std::uint32_t through = 0;  // the last turn it took part in
  bool operator==(const Native&) const = default;
};

// The in-memory image of a session's record file.
struct Record {
  std::filesystem::path path;
  Head head;
  std::vector<Turn> turns;
  std::map<std::string, Native> native;

  // The record file of a session: dataDir/sessions/<id>.jsonl. Fails with the id quoted and
  // " is not a session" when it is not a UUID text. Touches no disk.
  static std::expected<std::filesystem::path, Error> file(const std::filesystem::path& dataDir, std::string_view id);

  // Appends one line to the file at path (created when missing).
  static std::expected<void, Error> add(const std::filesystem::path& path, const Line& line);

  // Ends a last line that a failed write left without its line feed.
  static std::expected<void, Error> repair(const std::filesystem::path& path);
};

// The line's text without its line feed; fails only on a folder path that is not UTF-8.
std::expected<std::string, Error> encode(const Line& line);

// Reads one line; nothing when the line is refused.
std::optional<Line> decode(std::string_view text);

// What a whole file holds: the record (when it has a head) and the session's chain position.
struct Folded {
  std::optional<Head> head;
  std::vector<Turn> turns;
  std::map<std::string, Native> native;
  std::uint64_t at = 0;
};
Folded fold(std::string_view fileText);

// A turn as the replies carry it (sorted keys when written).
nlohmann::json turnJson(const Turn& turn);

}  // namespace ostrel::record
