#pragma once

#include "EpisodeStage.hpp"
#include "LocaleFormat.hpp"
#include "ProcessorStep.hpp"
#include "RecordCodec.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace Corvane {

// What one successful studio tool call changed, with the counts its card shows, and the undo
// step the change became: the newest step of the episode's history, or of the brand kit's for
// `Look` and `Names`. Made only by the studio tools, never edited.
struct ProducerChange {
  using Int = std::int64_t;

  // Cuts over cleanup marks ("remove_marks"); `shorter` in frames at 48,000 a second.
  struct Marks {
    Int fillers = 0, pauses = 0, coughs = 0, retakes = 0, shorter = 0;
    bool operator==(const Marks&) const = default;
  };
  // One range cut ("cut_range").
  struct Range {
    Int words = 0, shorter = 0;
    bool operator==(const Range&) const = default;
  };
  // Studio sound of the episode, or of one voice when `voice` names it ("set_studio_sound").
  struct StudioSound {
    bool on = false;
    Int strength = 0;  // percent
    std::optional<std::string> voice;
    bool operator==(const StudioSound&) const = default;
  };
  // One processing step ("set_processor"); `amount` in tenths of a percent.
  struct Step {
    ProcessorStep step = ProcessorStep::clean;
    bool on = false;
    Int amount = 0;
    bool operator==(const Step&) const = default;
  };
  // The finish's loudness target in hundredths of a LUFS; none is as mixed ("set_loudness_target").
  struct Finish {
    std::optional<Int> target;
    bool operator==(const Finish&) const = default;
  };
  struct Tuned {
    Int voices = 0;
    bool operator==(const Tuned&) const = default;
  };
  struct Renamed {
    std::string title;
    bool operator==(const Renamed&) const = default;
  };
  // The brand's palette (raw value) and font after the call ("set_brand_look").
  struct Look {
    std::string palette, font;
    bool operator==(const Look&) const = default;
  };
  struct Names {
    Int added = 0, removed = 0;
    bool operator==(const Names&) const = default;
  };
  struct Packaged {
    Int titles = 0;
    bool notes = false;
    Int chapters = 0;
    bool operator==(const Packaged&) const = default;
  };
  struct Covers {
    Int count = 0;
    bool operator==(const Covers&) const = default;
  };
  struct Clips {
    Int count = 0;
    bool operator==(const Clips&) const = default;
  };
  struct Clip {
    std::string title;
    bool operator==(const Clip&) const = default;
  };
  // Seconds since 1970 UTC, none for as soon as the files are made ("set_release").
  struct Release {
    std::optional<Int> at;
    bool isExplicit = false;
    std::string look;
    bool operator==(const Release&) const = default;
  };
  struct Research {
    Int kept = 0, added = 0, read = 0;
    bool operator==(const Research&) const = default;
  };
  struct Script {
    Int parts = 0, cited = 0;
    bool operator==(const Script&) const = default;
  };
  struct Voice {
    Int parts = 0;
    bool whole = false;
    Int episodes = 0;
    bool operator==(const Voice&) const = default;
  };
  struct Scene {
    Int lines = 0, seconds = 0;
    bool operator==(const Scene&) const = default;
  };

  // In the order of the cases' names.
  using Made = std::variant<Marks, Range, StudioSound, Step, Finish, Tuned, Renamed, Look, Names, Packaged, Covers,
                            Clips, Clip, Release, Research, Script, Voice, Scene>;
  static constexpr std::size_t cases = std::variant_size_v<Made>;
  // "marks", "range", "studioSound", ... "scene".
  static std::string_view caseName(std::size_t index);

  Made made;
  VezuveVor::UUID step;

  // Whether the change went into the brand kit's steps rather than the episode's.
  bool inBrandKit() const;
  // The stage of the episode screen where the change shows; none for renames and brand changes.
  std::optional<EpisodeStage> stage() const;

  // The card's two texts, from `made` alone, with numbers, lists and times in the format's locale
  // (ProducerChangeTexts.cpp).
  std::string title(const LocaleFormat& format) const;
  std::string detail(const LocaleFormat& format) const;

  RecordCodec::Json toJson() const;
  static RecordCodec::Read<ProducerChange> fromJson(const RecordCodec::Json& json);

  bool operator==(const ProducerChange&) const = default;
};

}  // namespace Corvane
