// The home page's search in what was said over a library of one-hour episodes, as programs to
// time beside ripgrep and Python (said-search.sh):
//   bench-said make FOLDER N        makes N packages of one-hour episodes (about 9,000 words, cuts)
//   bench-said build FOLDER         builds the index of the library once
//   bench-said search FOLDER PHRASE R  builds the index, then times R searches for the phrase
//   bench-said keystroke FOLDER     the home model's main-thread time per typed character
#include "HomeData.hpp"
#include "Library.hpp"
#include "SaidIndex.hpp"
#include "StudioSetup.hpp"

#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

namespace {

using namespace VezuveVor;
using Clock = std::chrono::steady_clock;
constexpr std::int64_t second = 48'000;

// Words of a made-up language of 3,000 words, drawn with English-like frequencies; episode 7
// alone says the rare phrase "quartz lantern festival".
std::vector<Transcript::Word> words(int number) {
  static const std::vector<std::string> vocabulary = [] {
    std::mt19937 random(7);
    const std::string letters = "etaoinshrdlucmfwypvbgk";
    std::vector<std::string> made;
    for (int i = 0; i < 3000; ++i) {
      std::string word;
      for (int n = 2 + static_cast<int>(random() % 7); n > 0; --n) word += letters[random() % letters.size()];
      if (i % 50 == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
      made.push_back(word + (i % 17 == 0 ? "," : i % 23 == 0 ? "." : ""));
    }
    return made;
  }();
  std::mt19937 random(static_cast<unsigned>(number));
  std::vector<Transcript::Word> out;
  std::int64_t at = 0;
  for (int i = 0; i < 9000; ++i) {
    // Zipf-like: low indices are common.
    const double u = std::uniform_real_distribution<double>(0, 1)(random);
    const auto index = static_cast<std::size_t>(std::pow(3000.0, u)) - 1;
    std::string text = vocabulary[std::min<std::size_t>(index, vocabulary.size() - 1)];
    if (number == 7 && i >= 4000 && i < 4003) text = i == 4000 ? "quartz" : i == 4001 ? "lantern" : "festival";
    const std::int64_t length = second / 4 + static_cast<std::int64_t>(random() % (second / 4));
    out.push_back({text, at, at + length, Transcript::Word::Kind::word, 0});
    at += length + static_cast<std::int64_t>(random() % (second / 8));
  }
  return out;
}

int make(const std::filesystem::path& folder, int count) {
  for (int n = 0; n < count; ++n) {
    Episode e = Episode::makeNew("Episode " + std::to_string(n), 1'700'000'000 + n * 86'400, 1);
    const Source source{EntityID::make('s'), Source::Kind::recording, "takes/voice.caf", 1, 3600 * second, "Voice", {}};
    const Take take{EntityID::make('k'), source.id, e.tracks[0].id, 0, 0, source.frames, std::nullopt};
    e = *e.applying(Edit::insert({source}, {take}, {}));
    // A cut of a second every minute, as an edit leaves them.
    for (int i = 1; i < 60; ++i) e.cuts.push_back({i * 60 * second, i * 60 * second + second});
    // As in a show that has run a while: all but the newest ten are out, a week after they began.
    if (n < count - 10) e.release.at = 1'700'000'000 + n * 86'400 + 7 * 86'400;
    const EpisodePackage package{folder / (e.id.value + ".corvane")};
    if (!EpisodePackage::create(package.url, e)) return 1;
    if (!package.write(Transcript("en", words(n)), source.id)) return 1;
  }
  return 0;
}

std::vector<Corvane::SaidIndex::Package> packages(const QString& folder) {
  std::vector<Corvane::SaidIndex::Package> found;
  const auto scanned = Corvane::Library::scan(folder);
  if (scanned)
    for (const auto& row : *scanned) found.emplace_back(row.url, row.modified);
  return found;
}

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int search(const QString& folder, const QString& phrase, int repeat) {
  const auto list = packages(folder);
  std::vector<QUrl> urls;
  for (const auto& [url, modified] : list) urls.push_back(url);
  const auto index = Corvane::SaidIndex().updated(list).index;
  std::vector<double> times;
  std::size_t hits = 0;
  for (int i = 0; i < repeat; ++i) {
    const auto start = Clock::now();
    hits = index.hits(phrase, urls, QLocale::system(), 3, 12).size();
    times.push_back(millis(Clock::now() - start));
  }
  std::ranges::sort(times);
  std::printf("%zu hits, median %.3f ms, worst %.3f ms\n", hits, times[times.size() / 2], times.back());
  return 0;
}

QCoro::Task<> noWait(std::chrono::milliseconds) { co_return; }

// Types a phrase into the home model letter by letter, each letter after the last search ended,
// and times the main thread's part of each change.
int keystroke(const QString& folder) {
  Corvane::StudioSetup setup(folder, nullptr);
  Corvane::Library library(folder, Corvane::Library::State::loading, &setup, nullptr);
  QCoro::waitFor(library.refresh());
  auto seams = Corvane::HomeData::standardSeams();
  seams.sleep = &noWait;
  Corvane::HomeData home(&library, false, {}, std::nullopt, seams);
  bool done = false;
  QObject::connect(&home, &Corvane::HomeData::searchFinished, [&done] { done = true; });
  const QString phrase = QStringLiteral("quartz lantern");
  std::vector<double> times;
  for (qsizetype i = 1; i <= phrase.size(); ++i) {
    done = false;
    const auto start = Clock::now();
    home.setQuery(phrase.left(i));
    times.push_back(millis(Clock::now() - start));
    if (phrase.left(i).trimmed().size() >= 3)
      while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  std::ranges::sort(times);
  std::printf("%zu hits; main thread per keystroke: median %.3f ms, worst %.3f ms\n", home.said().size(),
              times[times.size() / 2], times.back());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "make" && argc == 4) return make(argv[2], std::atoi(argv[3]));
  if (mode == "build" && argc == 3) {
    const auto index = Corvane::SaidIndex().updated(packages(QString::fromLocal8Bit(argv[2]))).index;
    std::printf("%zu entries\n", index.entries.size());
    return index.entries.empty() ? 1 : 0;
  }
  if (mode == "search" && argc == 5) return search(QString::fromLocal8Bit(argv[2]), QString::fromUtf8(argv[3]), std::atoi(argv[4]));
  if (mode == "keystroke" && argc == 3) return keystroke(QString::fromLocal8Bit(argv[2]));
  std::fprintf(stderr, "usage: bench-said make FOLDER N | build FOLDER | search FOLDER PHRASE R | keystroke FOLDER\n");
  return 2;
}
