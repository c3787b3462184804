// Long takes heard by the installed recogniser: a monologue of 45 s and a conversation of two
// voices of 75 s, made of known sentences spoken by festival's HTS voice (the second voice is the
// first one lowered by sox). Each is heard in several pieces, each of several utterances, with
// pauses of 3 s among them: the words must be nearly those said, to the last second, in order and
// inside the file (a placement that drifted by the speech before it showed within two minutes),
// and the cleanup of the transcript must cut no sentence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <numeric>

#include "../StudioTestSupport.hpp"
#include "AudioCore/Sources.hpp"
#include "AudioCore/VoiceRegions.hpp"
#include "DictationFiles.hpp"
#include "StudioAudio/dictation/Dictation.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/words/Cleanup.hpp"
#include "VezuveVor/words/Spoken.hpp"

using namespace StudioAudio;
namespace fs = std::filesystem;

namespace long_dictation {

constexpr std::int64_t second = 48000;

const std::vector<std::string>& sentences() {
  static const std::vector<std::string> all{
      "Welcome back to the show, today we talk about making radio at home.",
      "The first thing you need is a quiet room with soft walls.",
      "A good microphone matters less than where you put it.",
      "Keep the microphone about a hand away from your mouth.",
      "We record every episode on a small laptop in the kitchen.",
      "Our guest this week has made radio shows for more than ten years.",
      "She started with a cheap headset and a free recording program.",
      "The most common mistake is talking too far from the microphone.",
      "Listeners forgive a lot, but they do not forgive bad sound.",
      "Before you press record, take a deep breath and slow down.",
      "We always write a short plan with the main points of the story.",
      "The plan keeps the conversation moving when we lose our way.",
      "After the recording we cut the long pauses and the false starts.",
      "Music at the start of the show should be short and simple.",
      "Most people listen to the show in the car or on the train.",
      "That is why the level of the voice has to stay even.",
      "If one speaker is louder than the other, the listener gets tired.",
      "We send the finished file to our friends before we publish it.",
      "Their notes help us find the places that are hard to follow.",
      "My father used to fix old radios in the garage on weekends.",
      "He taught me that patience is the most important tool of all.",
      "The weather was cold and wet for the whole month of March.",
      "We walked along the river until the sun went down.",
      "Every morning I drink a cup of coffee and read the news.",
      "The city library is open late on Thursday evenings.",
      "Thank you for listening, and we will see you next week.",
  };
  return all;
}

struct Said {
  std::size_t sentence;
  std::int64_t start;  // frames of the recording
  std::int64_t end;
};

struct Recording {
  fs::path file;
  std::int64_t frames = 0;
  std::vector<Said> said;
};

// The words of a text as the recogniser spells them: lower case, letters and apostrophes.
std::vector<std::string> plainWords(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  for (char c : text + " ") {
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '\'') {
      word += char(std::tolower(static_cast<unsigned char>(c)));
    } else if (!word.empty()) {
      out.push_back(std::exchange(word, {}));
    }
  }
  return out;
}

// Word error rate: the edits that turn the heard words into the said ones, over the said ones.
double errorRate(const std::vector<std::string>& said, const std::vector<std::string>& heard) {
  std::vector<std::size_t> row(heard.size() + 1), next(heard.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (std::size_t i = 1; i <= said.size(); ++i) {
    next[0] = i;
    for (std::size_t j = 1; j <= heard.size(); ++j)
      next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + (said[i - 1] == heard[j - 1] ? 0 : 1)});
    std::swap(row, next);
  }
  return said.empty() ? 0 : double(row[heard.size()]) / double(said.size());
}

// The sentences in both voices, each spoken once for the whole program as a recording first
// needs it (48 kHz mono; the second voice is the first lowered by sox); empty where festival, its
// voice or sox is missing.
struct Voices {
  bool both = false;
  const std::vector<float>& of(std::size_t sentence, bool second_voice) const;
};

const std::vector<float>& Voices::of(std::size_t sentence, bool second_voice) const {
  static DictationTest::Folder folder;
  static std::map<std::pair<std::size_t, bool>, std::vector<float>> spoken;
  static const std::vector<float> none;
  const auto key = std::pair{sentence, second_voice};
  if (auto found = spoken.find(key); found != spoken.end()) return found->second;
  const fs::path a = folder.path / ("a" + std::to_string(sentence) + ".wav");
  if (!fs::exists(a) && !StudioTest::speakHeard(sentences()[sentence], a, 0)) return none;
  fs::path file = a;
  if (second_voice) {
    file = folder.path / ("b" + std::to_string(sentence) + ".wav");
    const std::string lower = "sox " + StudioTest::quoted(a) + " " + StudioTest::quoted(file) + " pitch -400 2>/dev/null";
    if (std::system(lower.c_str()) != 0) return none;
  }
  return spoken[key] = DictationTest::readAll(file);
}

// At least `length` of speech: sentences in turn (the two voices taking turns when there are
// two), with pauses of 0.4 to 1.2 s between them and one of 3 s every fifth sentence; no file
// where a sentence could not be spoken.
Recording record(const fs::path& file, const Voices& voices, std::int64_t length, std::size_t step) {
  Recording made{file, 0, {}};
  std::vector<float> samples(std::size_t(second / 2), 0.0f);
  const std::size_t n = sentences().size();
  for (std::size_t k = 0; std::int64_t(samples.size()) < length; ++k) {
    const std::size_t sentence = (k * step) % n;
    const auto& voice = voices.of(sentence, voices.both && k % 2 == 1);
    if (voice.empty()) return {};
    const auto start = std::int64_t(samples.size());
    samples.insert(samples.end(), voice.begin(), voice.end());
    // The sentence is said where its voice rises above -40 dBFS, without the quiet and the fading
    // tail that the synthesiser leaves at its ends.
    const auto heard = [](float v) { return std::abs(v) > 0.01f; };
    const auto first = std::ranges::find_if(voice, heard);
    const auto last = std::ranges::find_if(voice.rbegin(), voice.rend(), heard);
    made.said.push_back({sentence, start + std::int64_t(first - voice.begin()),
                         start + std::int64_t(voice.rend() - last)});
    const std::int64_t pause = k % 5 == 4 ? 3 * second : second * (4 + std::int64_t((k * 7) % 9)) / 10;
    samples.insert(samples.end(), std::size_t(pause), 0.0f);
  }
  made.frames = std::int64_t(samples.size());
  // A take as the studio keeps one, whose voice activity the engine measures.
  if (!StudioTest::makeTake(file, samples, 1)) made.file.clear();
  return made;
}

std::vector<AudioCore::FrameRange> voiceOf(const fs::path& file) {
  AudioCore::Sources set;
  if (!set.open(0, file)) return {};
  auto found = AudioCore::voiceRegions(set, 0);
  return found ? *found : std::vector<AudioCore::FrameRange>{};
}

// The recording heard, checked as a person reading its transcript would.
void hearAndCheck(const Recording& recording) {
  ASSERT_FALSE(recording.file.empty()) << "the take could not be made";
  const auto words = Dictation::words(recording.file, "en");
  ASSERT_TRUE(words.has_value());
  ASSERT_FALSE(words->empty());

  std::int64_t last = 0;
  for (const VezuveVor::TimedWord& word : *words) {
    EXPECT_LE(last, word.start) << word.text << " starts before the word ahead of it";
    EXPECT_LT(word.start, word.end) << word.text;
    EXPECT_LE(word.end, recording.frames) << word.text << " lies past the end";
    EXPECT_LE(word.text.size(), 25u) << "a run-on token: " << word.text;
    last = word.start;
  }

  // Over the whole, and over the sentences of the last 30 s against the words heard from there.
  std::vector<std::string> said, heard, saidLate, heardLate;
  const std::int64_t late = recording.frames - 30 * second;
  std::int64_t lateFrom = recording.frames;
  for (const Said& s : recording.said) {
    auto plain = plainWords(sentences()[s.sentence]);
    said.insert(said.end(), plain.begin(), plain.end());
    if (s.start + (s.end - s.start) / 2 >= late) {
      saidLate.insert(saidLate.end(), plain.begin(), plain.end());
      lateFrom = std::min(lateFrom, s.start);
    }
  }
  for (const VezuveVor::TimedWord& word : *words) {
    auto plain = plainWords(word.text);
    heard.insert(heard.end(), plain.begin(), plain.end());
    if (word.start + (word.end - word.start) / 2 >= lateFrom - second / 4)
      heardLate.insert(heardLate.end(), plain.begin(), plain.end());
  }
  ASSERT_FALSE(saidLate.empty());
  const double whole = errorRate(said, heard), end = errorRate(saidLate, heardLate);
  EXPECT_LE(whole, 0.20) << said.size() << " words said, " << heard.size() << " heard";
  EXPECT_LE(end, 0.25) << saidLate.size() << " words said in the last 30 s, " << heardLate.size() << " heard";
  std::printf("word error rate %.3f over %zu words, %.3f over the last 30 s\n", whole, said.size(), end);

  // The transcript in an episode: one voice take of the recording at raw 0, its voice activity as
  // the studio measures it.
  VezuveVor::Episode episode = VezuveVor::Episode::makeNew("Long", 0, 1);
  const VezuveVor::EntityID source{"s_long"};
  episode.takes.push_back(
      {VezuveVor::EntityID{"k_long"}, source, episode.tracks.front().id, 0, 0, recording.frames, std::nullopt});
  VezuveVor::Transcript transcript;
  transcript.language = "en";
  for (const auto& word : *words)
    transcript.words.push_back({word.text, word.start, word.end, VezuveVor::Transcript::Word::Kind::word, 0});
  const VezuveVor::Spoken spoken(episode, VezuveVor::Transcripts{{source, transcript}});
  VezuveVor::VoiceActivity activity;
  for (const auto& region : voiceOf(recording.file)) activity[source].push_back({region.start, region.end});
  ASSERT_FALSE(activity[source].empty());
  const VezuveVor::Cleanup cleanup(spoken, episode, activity);

  auto over = [&](std::int64_t from, std::int64_t to) {
    return std::ranges::any_of(recording.said, [&](const Said& s) { return s.start < to && from < s.end; });
  };
  std::size_t pauses = 0;
  for (const auto& mark : cleanup.marksOf(VezuveVor::Cleanup::Kind::pause)) {
    ++pauses;
    ASSERT_TRUE(mark.cut.has_value());
    EXPECT_FALSE(over(mark.cut->start, mark.cut->end))
        << "a pause mark over speech at " << double(mark.start) / second << " s";
  }
  EXPECT_GE(pauses, 1u) << "the 3 s pauses are marked";
  // "Remove what's marked" applies every cut of the marks: each sentence is left whole.
  for (const VezuveVor::Cut& cut : cleanup.cuts())
    EXPECT_FALSE(over(cut.start, cut.end)) << "a cut of speech at " << double(cut.start) / second << " s";
}

}  // namespace long_dictation

using long_dictation::hearAndCheck;
using long_dictation::record;
using long_dictation::Recording;
using long_dictation::Voices;

TEST(LongDictation, AMonologueIsHeardToItsLastSecond) {
  DictationTest::Folder folder;
  const Recording made = record(folder.path / "monologue.caf", Voices{false}, 45 * long_dictation::second, 1);
  if (made.said.empty()) GTEST_SKIP() << "festival, its HTS voice or sox is missing";
  hearAndCheck(made);
}

TEST(LongDictation, AConversationOfTwoVoicesIsHeardToItsLastSecond) {
  DictationTest::Folder folder;
  const Recording made = record(folder.path / "conversation.caf", Voices{true}, 75 * long_dictation::second, 7);
  if (made.said.empty()) GTEST_SKIP() << "festival, its HTS voice or sox is missing";
  hearAndCheck(made);
}
