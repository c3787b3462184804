#pragma once
// Reading an episode package with its transcripts, for the word commands.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "PackageOpening.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/words/Spoken.hpp"
#include "VezuveVor/words/TranscriptCoding.hpp"

struct PackageWords {
  VezuveVor::Episode episode;
  VezuveVor::Transcripts transcripts;
};

// The episode and every transcript that reads; a transcript that does not read is reported on
// standard error and left out.
// Transcripts are read beneath the package: one behind a link that leads out is refused.
inline std::optional<PackageWords> readPackageWords(const std::string& folder) {
  auto package = cvtool::openPackage(folder);
  if (!package) return std::nullopt;
  auto episode = package->read();
  if (!episode) {
    std::fprintf(stderr, "cvtool: %s: %s\n", folder.c_str(), episode.error().description().c_str());
    return std::nullopt;
  }
  PackageWords words{std::move(*episode), {}};
  for (const auto& source : words.episode.sources) {
    auto path = package->transcript(source.id);
    if (!path) continue;
    auto bytes = package->readFile(*path);
    if (!bytes) {
      const auto& error = bytes.error();
      if (error.kind != VezuveVor::DocumentError::Kind::io || error.errorNumber != ENOENT)
        std::fprintf(stderr, "cvtool: %s: %s\n", folder.c_str(), error.description().c_str());
      continue;
    }
    auto transcript = VezuveVor::TranscriptCoding::decode(*bytes);
    if (!transcript) {
      const auto& error = transcript.error();
      std::string why = error.kind == VezuveVor::TranscriptError::Kind::newerFormat
                            ? "newer format " + std::to_string(error.format)
                            : "damaged: " + error.text;
      std::fprintf(stderr, "cvtool: %s: %s\n", path->c_str(), why.c_str());
      continue;
    }
    words.transcripts.emplace(source.id, std::move(*transcript));
  }
  return words;
}
