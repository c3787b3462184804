#pragma once
// A library in a temporary folder with episodes made in the test: one voice take each, spoken
// words written as its stored transcript, file times set to the second.
#include "Library.hpp"
#include "StudioSetup.hpp"

#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace HomeTesting {

namespace fs = std::filesystem;
using VezuveVor::Transcript;

inline constexpr std::int64_t second = 48'000;

// Gives a file or folder this modification time, in whole seconds since 1970.
inline void touch(const fs::path& path, std::int64_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Writes a file of `bytes` bytes at that time, making its folders.
inline void file(const fs::path& path, std::int64_t bytes, std::int64_t seconds) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(static_cast<std::size_t>(bytes), 'x');
  touch(path, seconds);
}

// Words a second apart, each half a second long; a text beginning with "[" is a sound.
inline std::vector<Transcript::Word> spoken(const std::vector<std::string>& texts, std::int64_t first = 0) {
  std::vector<Transcript::Word> words;
  std::int64_t at = first;
  for (const auto& text : texts) {
    const bool sound = text.starts_with('[');
    words.push_back({text, at, at + second / 2, sound ? Transcript::Word::Kind::sound : Transcript::Word::Kind::word, 0});
    at += second;
  }
  return words;
}

// Splits a text at spaces.
inline std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (c == ' ') {
      if (!word.empty()) words.push_back(std::exchange(word, {}));
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// An episode with one voice source taken whole onto its voice track at raw frame 0, with these
// words transcribed (none written when empty) and these cuts.
inline VezuveVor::Episode episode(const std::string& title, std::int64_t created, std::int64_t seconds,
                                  std::vector<VezuveVor::Cut> cuts = {}) {
  VezuveVor::Episode made = VezuveVor::Episode::makeNew(title, created, 1);
  const VezuveVor::Source source{VezuveVor::EntityID::make('s'), VezuveVor::Source::Kind::recording,
                                 "takes/voice.caf", 1, seconds * second, "Voice", std::nullopt};
  const VezuveVor::Take take{VezuveVor::EntityID::make('k'), source.id, made.tracks.at(0).id, 0, 0, source.frames,
                             std::nullopt};
  auto inserted = made.applying(VezuveVor::Edit::insert({source}, {take}, {}));
  EXPECT_TRUE(inserted.has_value());
  if (inserted) made = std::move(*inserted);
  made.cuts = std::move(cuts);
  return made;
}

struct Library {
  QTemporaryDir dir;
  QString root = dir.filePath(QStringLiteral("Music/Corvane"));
  QString movies = dir.filePath(QStringLiteral("Movies/Corvane"));
  Corvane::StudioSetup setup{root, nullptr};
  Corvane::Library library{root, Corvane::Library::State::loading, &setup, nullptr};

  fs::path path(const std::string& name) const { return fs::path(root.toStdString()) / (name + ".corvane"); }
  QUrl url(const std::string& name) const { return QUrl::fromLocalFile(QString::fromStdString(path(name).string())); }

  // A package named `name` holding the episode and, when there are words, their transcript;
  // the document and the transcript modified at `at`.
  void write(const std::string& name, const VezuveVor::Episode& episode, const std::vector<Transcript::Word>& words,
             std::int64_t at) {
    const VezuveVor::EpisodePackage package{path(name)};
    ASSERT_TRUE(VezuveVor::EpisodePackage::create(package.url, episode).has_value());
    if (!words.empty()) {
      ASSERT_TRUE(package.write(Transcript("en", words), episode.sources.at(0).id).has_value());
      touch(*package.transcript(episode.sources.at(0).id), at);
    }
    touch(package.document(), at);
  }
};

}  // namespace HomeTesting
