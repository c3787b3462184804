#pragma once
// Episodes with timed transcripts: words on known frames, written into a temporary package with
// the package's own writers and read back by the open episode, and the transcript model over it
// with hooks that commit through the open episode and record what they were asked.
#include "EpisodeTesting.hpp"
#include "Finished.hpp"
#include "OpenEpisode.hpp"
#include "StudioTestSupport.hpp"
#include "TranscriptData.hpp"

#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/words/Spoken.hpp"
#include "VezuveVor/words/Transcript.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace TranscriptTesting {

using namespace Corvane;
using VezuveVor::Cut;
using VezuveVor::Edit;
using VezuveVor::EntityID;
using VezuveVor::Episode;
using VezuveVor::Source;
using VezuveVor::Take;
using VezuveVor::Track;
using VezuveVor::Transcript;
using Word = VezuveVor::Transcript::Word;

inline constexpr std::int64_t second = 48000;

// A word of `text` from `start` to `end` frames; a text in brackets is a sound ("[cough]").
inline Word word(std::string text, std::int64_t start, std::int64_t end, std::int64_t speaker = 0) {
  const bool sound = !text.empty() && text.front() == '[';
  if (sound) text = text.substr(1, text.size() - 2);
  return Word{std::move(text), start, end, sound ? Word::Kind::sound : Word::Kind::word, speaker};
}

// Words of a sentence, one every half second from `at`, each 0.4 s long.
inline std::vector<Word> sentence(const std::string& text, std::int64_t at, std::int64_t speaker = 0) {
  std::vector<Word> words;
  std::istringstream in(text);
  std::string piece;
  while (in >> piece) {
    words.push_back(word(piece, at, at + second * 4 / 10, speaker));
    at += second / 2;
  }
  return words;
}

inline std::vector<Word> joined(std::initializer_list<std::vector<Word>> parts) {
  std::vector<Word> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// An episode of two voice tracks, a music and a sound track, each voice with one source whose
// take starts at raw frame `at` of its voice; the transcripts by source.
struct Fixture {
  Episode episode = Episode::makeNew("Talk", 0, 2);
  VezuveVor::Transcripts transcripts;

  const Track& track(std::size_t index) const { return episode.tracks.at(index); }
  // A recording of `seconds` seconds with these words, taken whole onto the voice track.
  Take voice(std::size_t lane, std::vector<Word> words, std::int64_t at = 0, std::int64_t seconds = 120) {
    const Source source{EntityID::make('s'), Source::Kind::recording, "media/voice-" + std::to_string(lane) + "-" +
                        std::to_string(episode.sources.size()) + ".caf", 1, seconds * second, "Voice", std::nullopt};
    const Take take{EntityID::make('k'), source.id, track(lane).id, at, 0, source.frames, std::nullopt};
    apply(Edit::insert({source}, {take}, {}));
    transcripts[source.id] = Transcript("en", std::move(words));
    return take;
  }
  void apply(const Edit& edit) {
    auto next = episode.applying(edit);
    ASSERT_TRUE(next.has_value()) << (next ? "" : next.error().text);
    episode = std::move(*next);
  }
  VezuveVor::Spoken spoken() const { return VezuveVor::Spoken(episode, transcripts); }
};

// The model over an open episode in a temporary package: the transcripts are written into the
// package as stored transcripts and read back when it opens.
struct Model : testing::Test, Fixture {
  StudioTest::TempDir dir;
  VezuveVor::EpisodePackage package{dir.path / "e.corvane"};
  std::shared_ptr<OpenEpisode> open;
  std::unique_ptr<TranscriptData> data;
  std::vector<std::int64_t> seeks;
  bool refuse = false;

  Model() { OpenEpisode::useEngines(EpisodeTesting::fakeOutput()); }
  ~Model() override {
    data.reset();
    open.reset();
    CorvaneTesting::finished(OpenEpisode::allWritten());
  }

  void start() {
    ASSERT_TRUE(VezuveVor::EpisodePackage::create(package.url, episode).has_value());
    for (const auto& [source, transcript] : transcripts) ASSERT_TRUE(package.write(transcript, source).has_value());
    open = std::make_shared<OpenEpisode>(package, episode, std::nullopt, nullptr);
    ASSERT_TRUE(EpisodeTesting::until([&] { return open->transcriptsRead(); }));
    data = std::make_unique<TranscriptData>(open);
    data->setCommit([this](const Edit& edit, Change change) { return !refuse && open->apply(edit, change).has_value(); });
    data->setSeek([this](std::int64_t frame) { seeks.push_back(frame); });
  }
  const Episode& now() const { return open->episode(); }
  // The episode as written in the package after the last save.
  std::string written() {
    CorvaneTesting::finished(OpenEpisode::allWritten());
    std::ifstream in(package.url / "episode.json", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  const TranscriptPage& page() const { return data->page().first; }
  std::int64_t version() const { return data->page().second; }
  // The position of the first piece that holds the word with this text.
  std::size_t at(const std::string& text) const {
    std::size_t i = 0;
    for (const auto& paragraph : page().paragraphs)
      for (const auto& piece : paragraph.pieces) {
        if (piece.holdsWord() && piece.text == text) return i;
        ++i;
      }
    ADD_FAILURE() << "no piece " << text;
    return 0;
  }
  void choose(std::size_t lower, std::size_t upper) { data->select(TranscriptData::Range{lower, upper}); }
};

}  // namespace TranscriptTesting
