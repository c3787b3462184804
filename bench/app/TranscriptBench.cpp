// The transcript editor on a one-hour episode of three voices with about 10,000 words, fillers,
// long pauses, markers and 20 cuts: reading the words (Spoken, Cleanup; goal under 50 ms), the
// page build beside one plain pass over the words that copies their texts (the rules should cost
// little more), one cut of a selection with its page rebuild (goal within one 60 Hz frame,
// 16.7 ms); the text built and laid out with its first screen painted beside
// QTextDocument::setPlainText of the same words laid out and painted the same way (goal at most
// three times that floor), a selection change painted (goal under 8 ms) and the round trip from
// Delete to the rebuilt text painted (goal under 100 ms).
#include "OpenEpisode.hpp"
#include "TranscriptData.hpp"
#include "TranscriptText.hpp"
#include "TranscriptTextView.hpp"

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>

namespace {

using namespace VezuveVor;
using Corvane::OpenEpisode;
using Corvane::TranscriptData;
using Corvane::TranscriptPage;
using Corvane::TranscriptText;

constexpr std::int64_t second = 48000;

struct Hour {
  Episode episode = Episode::makeNew("An hour of three", 1700000000, 3);
  OpenEpisode::Transcripts transcripts;
  std::size_t words = 0;

  Hour() {
    static const char* vocabulary[] = {"so", "the", "show", "today", "is", "about", "what", "we", "heard", "from",
                                       "people", "who", "make", "podcasts", "at", "home", "and", "why", "it", "works"};
    const std::int64_t take = 150 * second;  // 24 takes of 2.5 minutes: one hour
    for (int i = 0; i < 24; ++i) {
      const EntityID source = EntityID::make('s');
      episode.sources.push_back(
          Source{source, Source::Kind::recording, "takes/" + source.value + ".caf", 1, take, "", {}});
      episode.takes.push_back(Take{EntityID::make('k'), source, episode.tracks[std::size_t(i % 3)].id, i * take, 0,
                                   take, std::nullopt});
      std::vector<Transcript::Word> list;
      std::int64_t at = second / 10;
      for (int n = 0; at + second / 2 < take; ++n) {
        std::string text = n % 37 == 11 ? "um" : vocabulary[(n * 7 + i) % 20];
        if (n % 12 == 11) text += ".";
        list.push_back({text, at, at + second * 3 / 10, Transcript::Word::Kind::word, n % 97 < 60 ? 0 : 1});
        at += n % 29 == 28 ? second * 13 / 10 : second * 33 / 100;  // now and then a long pause
      }
      words += list.size();
      transcripts[source] = Transcript("en", std::move(list));
    }
    for (int i = 0; i < 30; ++i)
      episode.marks.push_back(Mark{EntityID::make('m'), Mark::Kind::marker, std::int64_t(i) * 120 * second + 7 * second});
    for (int i = 0; i < 20; ++i) {
      const std::int64_t at = std::int64_t(i) * 175 * second + 30 * second;
      episode.cuts.push_back(Cut{at, at + 2 * second});
    }
  }
  Transcripts unordered() const { return {transcripts.begin(), transcripts.end()}; }
};

const Hour& hour() {
  static const Hour made;
  return made;
}

void BM_Reading(benchmark::State& state) {
  const Transcripts transcripts = hour().unordered();
  for (auto _ : state) {
    Spoken spoken(hour().episode, transcripts);
    Cleanup cleanup(spoken, hour().episode);
    benchmark::DoNotOptimize(cleanup.marks.size());
  }
  state.counters["words"] = double(hour().words);
}
BENCHMARK(BM_Reading)->Unit(benchmark::kMillisecond);

void BM_PlainPass(benchmark::State& state) {
  const Spoken spoken(hour().episode, hour().unordered());
  for (auto _ : state) {
    std::vector<std::string> texts;
    texts.reserve(spoken.words.size());
    for (const SpokenWord& word : spoken.words) texts.push_back(word.text);
    benchmark::DoNotOptimize(texts.data());
  }
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

void BM_PageBuild(benchmark::State& state) {
  const Spoken spoken(hour().episode, hour().unordered());
  const Cleanup cleanup(spoken, hour().episode);
  std::size_t pieces = 0;
  for (auto _ : state) {
    TranscriptPage page(spoken, cleanup, hour().episode.cuts, hour().episode.tracks, {}, std::nullopt, true);
    pieces = page.pieceCount();
    benchmark::DoNotOptimize(page.paragraphs.data());
  }
  state.counters["pieces"] = double(pieces);
  state.counters["marks"] = double(cleanup.marks.size());
}
BENCHMARK(BM_PageBuild)->Unit(benchmark::kMillisecond);

// The open episode in a temporary package, with the model over it committing for real.
struct Open {
  QTemporaryDir dir;
  std::shared_ptr<OpenEpisode> episode;
  std::unique_ptr<TranscriptData> data;
  Open() {
    const auto package = EpisodePackage::create(dir.filePath("e.corvane").toStdString(), hour().episode);
    episode = std::make_shared<OpenEpisode>(*package, hour().episode, hour().transcripts, nullptr);
    data = std::make_unique<TranscriptData>(episode);
    data->setCommit([this](const Edit& edit, Corvane::Change change) { return episode->apply(edit, change).has_value(); });
  }
  // Ten words in the middle of the page, not yet cut.
  void choose() {
    const std::size_t middle = data->page().first.pieceCount() / 2;
    data->select(TranscriptData::Range{middle, middle + 10});
  }
};

void BM_CutSelection(benchmark::State& state) {
  Open open;
  for (auto _ : state) {
    state.PauseTiming();
    open.choose();
    state.ResumeTiming();
    open.data->cutSelection();
    benchmark::DoNotOptimize(open.data->page().second);
    state.PauseTiming();
    open.episode->undo();
    (void)open.data->page();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CutSelection)->Unit(benchmark::kMillisecond);

// Laid out at the width of a 1512-point window's transcript area and its first screen painted.
constexpr int textWidth = 900;
constexpr int screenHeight = 900;

void paintFirstScreen(QTextDocument& document) {
  static QImage image(textWidth, screenHeight, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = QRectF(0, 0, textWidth, screenHeight);
  document.documentLayout()->draw(&painter, context);
}

std::string plainWords(const TranscriptPage& page) {
  std::string text;
  for (const auto& paragraph : page.paragraphs) {
    text += paragraph.time + "\n";
    for (const auto& piece : paragraph.pieces) text += (piece.text.empty() ? "pill" : piece.text) + " ";
    text += "\n";
  }
  return text;
}

void BM_TextFloor(benchmark::State& state) {
  const Spoken spoken(hour().episode, hour().unordered());
  const TranscriptPage page(spoken, Cleanup(spoken, hour().episode), hour().episode.cuts, hour().episode.tracks, {},
                            std::nullopt, true);
  const QString words = QString::fromStdString(plainWords(page));
  for (auto _ : state) {
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    document.setDefaultFont(TranscriptText::wordFont());
    document.setPlainText(words);
    document.setTextWidth(textWidth);
    benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    paintFirstScreen(document);
  }
}
BENCHMARK(BM_TextFloor)->Unit(benchmark::kMillisecond);

void BM_TextBuild(benchmark::State& state) {
  const Spoken spoken(hour().episode, hour().unordered());
  const TranscriptPage page(spoken, Cleanup(spoken, hour().episode), hour().episode.cuts, hour().episode.tracks, {},
                            std::nullopt, true);
  for (auto _ : state) {
    TranscriptText::Built built = TranscriptText::make(page, QStringLiteral("Transcribed"), Corvane::Appearance::light);
    built.text->setTextWidth(textWidth);
    benchmark::DoNotOptimize(built.text->documentLayout()->documentSize());
    paintFirstScreen(*built.text);
  }
}
BENCHMARK(BM_TextBuild)->Unit(benchmark::kMillisecond);

void BM_TextMakeOnly(benchmark::State& state) {
  const Spoken spoken(hour().episode, hour().unordered());
  const TranscriptPage page(spoken, Cleanup(spoken, hour().episode), hour().episode.cuts, hour().episode.tracks, {},
                            std::nullopt, true);
  for (auto _ : state) {
    TranscriptText::Built built = TranscriptText::make(page, QStringLiteral("Transcribed"), Corvane::Appearance::light);
    benchmark::DoNotOptimize(built.ranges.data());
  }
}
BENCHMARK(BM_TextMakeOnly)->Unit(benchmark::kMillisecond);

// The view over the model, painted into an image as the scene graph's texture would be.
struct Shown : Open {
  Corvane::TranscriptTextView view;
  QImage image{textWidth + 112, screenHeight, QImage::Format_ARGB32_Premultiplied};
  Shown() {
    view.setSize(QSizeF(textWidth + 112, screenHeight));
    view.setTranscript(data.get());
  }
  void paint() {
    QPainter painter(&image);
    view.paint(&painter);
  }
};

void BM_SelectionChange(benchmark::State& state) {
  Shown shown;
  std::size_t at = 0;
  for (auto _ : state) {
    shown.data->select(TranscriptData::Range{at, at + 5});
    shown.paint();
    at = (at + 7) % 60;
  }
}
BENCHMARK(BM_SelectionChange)->Unit(benchmark::kMillisecond);

void BM_DeleteRoundTrip(benchmark::State& state) {
  Shown shown;
  for (auto _ : state) {
    state.PauseTiming();
    shown.data->select(TranscriptData::Range{10, 20});
    state.ResumeTiming();
    shown.data->cutSelection();
    shown.paint();
    state.PauseTiming();
    shown.episode->undo();
    state.ResumeTiming();
  }
  state.counters["builds"] = double(shown.view.builds());
}
BENCHMARK(BM_DeleteRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
