#pragma once
#include <array>
#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace VezuveVor {

// One of the host's files copied into the package ("notes/" + stored name).
struct Note {
  std::string file;
  std::string name;

  nlohmann::json toJson() const;
  static std::expected<Note, std::string> fromJson(const nlohmann::json& json);
  bool operator==(const Note&) const = default;
};

// How the host asked for the research.
struct Brief {
  enum class Format { solo, cohost, interview, story };
  // Ordered by declaration: web first, notes last.
  enum class Place { web, papers, news, notes };

  static constexpr std::array<Format, 4> allFormats{Format::solo, Format::cohost, Format::interview, Format::story};
  static constexpr std::array<Place, 4> allPlaces{Place::web, Place::papers, Place::news, Place::notes};

  Format format;
  std::int64_t minutes;  // 1 to 600
  bool deep;
  std::vector<Place> places;
  std::string guest;
  std::vector<Note> notes;

  // The lengths in minutes that the research form offers.
  static constexpr std::array<std::int64_t, 4> lengths{15, 30, 45, 60};

  // solo, 30 minutes, deep, web + papers + news, no guest, no notes.
  static Brief standard();

  nlohmann::json toJson() const;
  static std::expected<Brief, std::string> fromJson(const nlohmann::json& json);
  bool operator==(const Brief&) const = default;
};

std::string_view toString(Brief::Format format);
std::optional<Brief::Format> briefFormat(std::string_view text);
std::string_view toString(Brief::Place place);
std::optional<Brief::Place> briefPlace(std::string_view text);

// A finding worth keeping; cited in the rundown as [number].
struct Finding {
  enum class Kind { report, paper, news, article, analysis, book, data, interview, note };
  static constexpr std::array<Kind, 9> allKinds{Kind::report,  Kind::paper,     Kind::news,
                                                Kind::article, Kind::analysis,  Kind::book,
                                                Kind::data,    Kind::interview, Kind::note};

  std::int64_t number;
  std::string title;
  std::string outlet;
  std::optional<std::int64_t> year;
  std::string quote;
  Kind kind;
  std::string url;
  std::string note;  // the note's file for a finding from the host's notes

  nlohmann::json toJson() const;
  static std::expected<Finding, std::string> fromJson(const nlohmann::json& json);
  bool operator==(const Finding&) const = default;
};

std::string_view toString(Finding::Kind kind);
std::optional<Finding::Kind> findingKind(std::string_view text);

// A point on which the sources disagree.
struct Conflict {
  std::string title;
  std::string detail;

  nlohmann::json toJson() const;
  static std::expected<Conflict, std::string> fromJson(const nlohmann::json& json);
  bool operator==(const Conflict&) const = default;
};

// A question left, answered or open.
struct Question {
  std::string title;
  std::string detail;
  bool answered;

  nlohmann::json toJson() const;
  static std::expected<Question, std::string> fromJson(const nlohmann::json& json);
  bool operator==(const Question&) const = default;
};

// The research brief and findings of an episode.
struct Research {
  std::string topic;
  Brief brief = Brief::standard();
  std::string angle;
  std::string why;
  std::int64_t read;  // never negative
  std::vector<Finding> sources;
  std::vector<Conflict> conflicts;
  std::vector<Question> questions;

  // Nothing found yet: a blank angle and no findings, conflicts or questions.
  bool isBlank() const;
  // One more than the largest finding number, or 1 without findings.
  std::int64_t nextNumber() const;
  // The first finding with the number, or nullptr.
  const Finding* finding(std::int64_t number) const;
  // Every breach of the research rules, in a fixed order; empty when the record is sound.
  std::vector<std::string> problems() const;
  // An http or https address with a non-empty host.
  static bool isWebAddress(std::string_view text);

  nlohmann::json toJson() const;
  static std::expected<Research, std::string> fromJson(const nlohmann::json& json);
  bool operator==(const Research&) const = default;
};

}  // namespace VezuveVor
