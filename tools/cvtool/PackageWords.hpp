#pragma once
// Reading an episode package with its transcripts, for the word commands.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/words/Spoken.hpp"
#include "VezuveVor/words/TranscriptCoding.hpp"

struct PackageWords {
  VezuveVor::Episode episode;
  VezuveVor::Transcripts transcripts;
};

// The episode and every transcript that reads; a transcript that does not read is reported on
// standard error and left out.
inline std::optional<PackageWords> readPackageWords(const std::filesystem::path& folder) {
  VezuveVor::EpisodePackage package{folder};
  auto episode = package.read();
  if (!episode) {
    std::fprintf(stderr, "cvtool: %s: %s\n", folder.c_str(), episode.error().description().c_str());
    return std::nullopt;
  }
  PackageWords words{std::move(*episode), {}};
  for (const auto& source : words.episode.sources) {
    auto path = package.transcript(source.id);
    if (!path || !std::filesystem::exists(*path)) continue;
    std::ifstream in(*path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto transcript = VezuveVor::TranscriptCoding::decode(bytes);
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
