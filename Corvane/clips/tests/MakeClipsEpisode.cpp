// Makes the clips stage's window-test episode in a library folder and prints its path: the given
// recording as one take, with "--words" a transcript of evenly spread words in sentences of
// eight, and with "--moments N" that many ranked moments of four seconds (the second one made
// from a sentence, without a score), none picked; "--picked K" picks the first K, and
// "--all-sizes" makes the picked ones in every size; "--scene READING" a scene video of two script
// lines read in that recording, its words spread over it.
#include "StudioAudio/import/MediaImport.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/document/SceneVideo.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/words/Transcript.hpp"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

using namespace VezuveVor;

namespace {

// Every position below is counted in frames at 48000 to the second, so second / 4 is 12000 frames.
constexpr std::int64_t second = 48000;

// Starts a word every half second and gives each a third of a second, leaving gaps: the first runs
// from frame 12000 to 28000, the next starts at 36000. A word whose end would reach or pass the
// end of the recording is left out, so one of 28000 frames or fewer gives a transcript with no
// words.
Transcript wordsOver(std::int64_t frames) {
  static const char* said[] = {"We", "built", "a", "radio", "from", "parts", "at", "home", "and", "it",
                               "played", "the", "night", "news", "for", "everyone"};
  Transcript transcript;
  transcript.language = "en";
  std::int64_t at = second / 4;
  for (int i = 0; at + second / 3 < frames; ++i, at += second / 2) {
    std::string text = said[i % 16];
    // The eighth of every eight words closes a sentence. As the list holds sixteen, the stops fall
    // on "home." and "everyone." each time round.
    if (i % 8 == 7) text += ".";
    transcript.words.push_back({text, at, at + second / 3, Transcript::Word::Kind::word, 0});
  }
  return transcript;
}

}  // namespace

int main(int argc, char** argv) {
  // Wrong usage exits with 2, while failed steps further down exit with 1.
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: corvane-make-clips-episode LIBRARY TITLE RECORDING [--words] [--moments N] [--picked K] "
                 "[--all-sizes] [--scene READING]\n");
    return 2;
  }
  const std::filesystem::path library = argv[1];
  bool words = false;
  int moments = 0, picked = 0;
  bool allSizes = false;
  const char* reading = nullptr;
  // An option that takes a value consumes the next argument through ++i. If it comes last with no
  // value, no branch matches and it is passed over, as an unknown option is.
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--words") == 0)
      words = true;
    else if (std::strcmp(argv[i], "--moments") == 0 && i + 1 < argc)
      moments = std::stoi(argv[++i]);
    else if (std::strcmp(argv[i], "--all-sizes") == 0)
      allSizes = true;
    else if (std::strcmp(argv[i], "--picked") == 0 && i + 1 < argc)
      picked = std::stoi(argv[++i]);
    else if (std::strcmp(argv[i], "--scene") == 0 && i + 1 < argc)
      reading = argv[++i];
  }
  std::filesystem::create_directories(library);
  Episode episode = Episode::makeNew(argv[2], std::int64_t(std::time(nullptr)), 1);
  // The folder takes its name from the new episode's id, so the episode has to be made before the
  // package.
  const auto url = library / (episode.id.value + ".corvane");
  const EpisodePackage package{url};
  if (!EpisodePackage::create(url, episode)) return 1;
  auto source = StudioAudio::importAudio(argv[3], package, Source::Kind::recording, "voice", 1.0, false);
  if (!source) return 1;
  const Take take{EntityID::make('k'), source->id, episode.tracks[0].id, 0, 0, source->frames, std::nullopt};
  // The source goes in together with the take that refers to it by id. Applying an edit returns a
  // new episode or an error, so the result must replace the old value before the next edit builds
  // on it.
  auto placed = episode.applying(Edit::insert({*source}, {take}, {}));
  if (!placed) return 1;
  episode = std::move(*placed);
  if (words && !package.write(wordsOver(source->frames), source->id)) return 1;

  static const char* titles[] = {"Radio from parts", "The night news", "Everyone listened", "Built at home",
                                 "Parts and wires", "A late signal", "The first broadcast", "Static and voices",
                                 "Tuning in", "Signing off"};
  std::vector<Moment> made;
  for (int i = 0; i < moments; ++i) {
    // Slots are 192000 frames apart, and a moment stops a quarter second before its slot does: the
    // second runs from 204000 to 384000.
    const std::int64_t start = second / 4 + std::int64_t(i) * 4 * second;
    // A short recording gives fewer moments than asked for. At 480000 frames two fit, since the
    // third slot would end at 588000.
    if (start + 4 * second > source->frames) break;
    std::optional<int> score;
    // The scores run 95, none, 81, 74, so the unscored moment sits among scored ones.
    if (i != 1) score = 95 - 7 * i;
    made.push_back({EntityID::make('v'), start, start + 4 * second - second / 4, titles[i % 10], score, i < picked,
                    Moment::Behind::cover, Moment::Captions::word,
                    allSizes && i < picked ? std::vector(Moment::allSizes.begin(), Moment::allSizes.end())
                                           : std::vector{Moment::Size::vertical}});
  }
  if (!made.empty()) {
    auto set = episode.applying(Edit::setMoments(made));
    if (!set) {
      std::fprintf(stderr, "%s\n", set.error().text.c_str());
      return 1;
    }
    episode = std::move(*set);
  }
  if (reading) {
    // This reading is imported into the same package but gets no take; the scene alone carries it.
    auto voice = StudioAudio::importAudio(reading, package, Source::Kind::recording, "scene", 1.0, false);
    if (!voice) return 1;
    SceneVideo scene;
    scene.lines = {{EntityID::make('l'), "Hook", "We built a radio"}, {EntityID::make('l'), "Closing", "from parts at home"}};
    static const char* read[] = {"We", "built", "a", "radio", "from", "parts", "at", "home"};
    std::vector<TimedWord> words;
    // The eight words share the reading less an eighth of a second at either end, each stopping
    // 2400 frames before the next starts. With 492000 frames a share is 60000: the first word runs
    // from 6000 to 63600 and the second starts at 66000. Multiplying before dividing keeps
    // rounding from adding up.
    for (std::int64_t i = 0; i < 8; ++i)
      words.push_back({read[i], second / 8 + i * (voice->frames - second / 4) / 8,
                       second / 8 + (i + 1) * (voice->frames - second / 4) / 8 - second / 20});
    scene.voice = SceneVideo::Voice{*voice, std::move(words)};
    scene.behind = Moment::Behind::cover;
    scene.captions = Moment::Captions::word;
    auto set = episode.applying(Edit::setScene(scene));
    if (!set) {
      std::fprintf(stderr, "%s\n", set.error().text.c_str());
      return 1;
    }
    episode = std::move(*set);
  }
  // The edits so far changed only the episode in memory; this write puts them in the package.
  if (!package.write(episode)) return 1;
  // Errors go to stderr, so a calling script can read the path from stdout.
  std::printf("%s\n", url.c_str());
  return 0;
}
