#pragma once

#include "ClipRender.hpp"

#include <VezuveVor/document/Episode.hpp>
#include <VezuveVor/words/MomentWords.hpp>

#include <QString>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>

// The whole episode as a 1920 x 1080 video for video platforms, with its thumbnail: the cover on
// the left, a side panel of bars, the words being said or the chapter, a progress rail, and the
// episode's own M4A sound copied in.
namespace Corvane::EpisodeVideo {

// What the video is made from: one snapshot of the episode, taken by the caller.
struct Source {
  VezuveVor::Episode episode;  // its chapters and its release look are read
  std::int64_t length = 0;     // the episode's length (the player's), frames at 48 kHz
  ClipRender::Look look;       // the cover look: title, show, number text, palette, font, photo, artwork
  std::optional<std::int64_t> number;           // shown on the thumbnail
  std::optional<VezuveVor::MomentWords> words;  // the caption words of the whole episode
};

// The files made, both in the caller's folder.
struct Made {
  std::filesystem::path video;
  std::filesystem::path thumbnail;
};

// Why nothing (or only the video) was made. `detail` is the system's or FFmpeg's own word where
// one exists. Every failure before the video is finished leaves neither a movie nor a thumbnail;
// a failure of the thumbnail leaves the finished video in place.
struct Failure {
  enum class Kind {
    name,        // the base name leaves nothing to name a file by
    still,       // the background, the thumbnail's panel or its JPEG could not be made
    unreadable,  // the WAV could not be read for the levels
    noSound,     // the M4A holds no audio stream to copy
    movie,       // the movie writer failed
    thumbnail,   // the thumbnail could not be written
    cancelled,
  };
  Kind kind;
  QString detail;
  friend bool operator==(const Failure&, const Failure&) = default;
};

// The thumbnail's file name: the name hosts' upload forms look for, the same in every language.
inline constexpr const char* thumbnailName = "YouTube thumbnail.jpg";

// The look the video is drawn in: the episode's release look, except that a chapters look without
// chapters draws as the waveform.
VezuveVor::Release::Look lookOf(const VezuveVor::Episode& episode);

// A fraction from 0 to 1 of the frames written: 0, a value every second of video, 1 at the end.
// Called off the main thread (the frames' drawing thread, then the one that called `make`), in
// order.
using Progress = std::function<void(double)>;

// Makes `into`/NAME.mp4 (NAME the file-safe form of `name`) from the episode's exported `wav` (its
// levels) and `m4a` (its sound, copied), and `into`/"YouTube thumbnail.jpg". Both are written
// under working names and moved into place when complete. A stop request ends it with
// `cancelled` and leaves neither file. Blocks: run it off the main thread.
std::expected<Made, Failure> make(const Source& source, const std::filesystem::path& wav,
                                  const std::filesystem::path& m4a, const std::filesystem::path& into,
                                  const QString& name, const Progress& progress = {}, std::stop_token stop = {});

}  // namespace Corvane::EpisodeVideo
