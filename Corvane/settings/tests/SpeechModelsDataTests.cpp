// The settings page's Whisper models against the local stand-in for the hub (fake_hub.py) serving
// the models' tests' made-up model: the progress a row shows, a cancel and the download that goes
// on from there, a wrong checksum refused with its sentence, removal with its question, import,
// the sentence with no model and no network, and the speeds kept.
#include "FakeHub.hpp"
#include "ModelFixtures.hpp"
#include "SettingsTexts.hpp"
#include "SpeechModels.hpp"
#include "SpeechModelsData.hpp"
#include "StudioAudio/models/Catalog.hpp"
#include "StudioAudio/models/ModelTexts.hpp"

#include <QSignalSpy>
#include <cmath>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace speech_models_tests {
namespace {

namespace fs = std::filesystem;
namespace M = StudioAudio::Models;
using ModelFixtures::FakeHub;

const QString tinyEn = u"whisper-tiny.en"_s;

// A clock that moves a tenth of a second at every look, so that times left appear whatever the
// machine's speed.
M::DownloadOptions optionsFor(const std::string& endpoint) {
  M::DownloadOptions options;
  options.endpoint = endpoint;
  options.stall = std::chrono::seconds(20);
  auto now = std::make_shared<std::chrono::steady_clock::time_point>();
  options.clock = [now] { return *now += std::chrono::milliseconds(100); };
  return options;
}

std::vector<std::string> lines(const fs::path& file) {
  std::vector<std::string> out;
  std::istringstream in(ModelFixtures::readAll(file));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class SpeechModelsPage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.isValid());
    ModelFixtures::makeFolder(served);
  }
  // The models' page over the scratch folder and the hub given.
  std::unique_ptr<SpeechModelsData> page(const std::string& endpoint) {
    auto data = std::make_unique<SpeechModelsData>(store, optionsFor(endpoint));
    data->setReveal([this](const QUrl& folder) { revealed << folder; });
    return data;
  }
  // Waits for the row's download to end, for a minute at most.
  static bool ended(SpeechModelsData& data, const QString& id) {
    return QTest::qWaitFor([&] { return !data.row(id)->downloading(); }, 60'000);
  }

  QTemporaryDir scratch;
  fs::path root = scratch.path().toStdString();
  fs::path served = root / "served";
  fs::path log = root / "requests.log";
  M::Store store{root / "data" / "corvane" / "models" / "whisper"};
  QList<QUrl> revealed;
};

// A model whose file changed after it was installed stays in its row as damaged, offering to
// download it again, rather than vanishing; the download mends it.
TEST_F(SpeechModelsPage, ADamagedModelOffersToDownloadAgain) {
  ASSERT_TRUE(store.import(served).has_value());
  const fs::path file = store.folder() / "whisper-tiny.en.bin";
  ModelFixtures::writeAll(file, ModelFixtures::readAll(file).substr(0, 4000));
  const FakeHub hub{served, log};
  auto data = page(hub.endpoint());
  SpeechModelRow* row = data->row(tinyEn);
  EXPECT_FALSE(row->installed());
  EXPECT_EQ(u"This Whisper model is damaged; download it again."_s, row->problem());
  EXPECT_TRUE(row->canDownload());
  EXPECT_EQ(SettingsTexts::speechDownloadAgain, row->downloadTitle());
  data->download(tinyEn);
  ASSERT_TRUE(ended(*data, tinyEn));
  EXPECT_TRUE(row->installed());
  EXPECT_TRUE(row->problem().isEmpty()) << row->problem().toStdString();
  EXPECT_TRUE(store.damaged().empty());
}

// Progress comes to the main thread as a bar's fraction that only grows, sizes and a time left;
// the model is then installed and the one the studio hears English with.
TEST_F(SpeechModelsPage, DownloadShowsProgressAndInstalls) {
  // A hub that names no commit on its files: its branch's record is asked after the conversion.
  const FakeHub hub{served, log, {"--slow", "4096", "2", "--no-commit"}};
  ASSERT_NE(0, hub.port());
  auto data = page(hub.endpoint());
  SpeechModelRow* row = data->row(tinyEn);
  ASSERT_TRUE(row);
  EXPECT_EQ(SettingsTexts::speechNoModel, data->status());
  EXPECT_EQ(u"Tiny English"_s, row->name());
  EXPECT_EQ(u"English"_s, row->languages());
  EXPECT_EQ(u"152 MB download \u00b7 43.6 MB on disk"_s, row->sizes());
  EXPECT_EQ(SettingsTexts::speechNotMeasured, row->speed());
  EXPECT_EQ(SettingsTexts::speechDownload, row->downloadTitle());
  // Before any model is here, the one the studio starts with is marked, and only that one.
  for (const auto& model : StudioAudio::Models::Catalog::all()) {
    const QString id = QString::fromUtf8(model.id.data(), qsizetype(model.id.size()));
    EXPECT_EQ(data->row(id)->defaultTag(),
              model.id == StudioAudio::Models::Catalog::defaultModel() ? SettingsTexts::speechDefault : QString())
        << model.id;
  }

  std::vector<double> fractions;
  QStringList texts;
  QObject::connect(row, &SpeechModelRow::changed, [&] {
    if (row->fraction().isValid()) fractions.push_back(row->fraction().toDouble());
    texts << row->progressText();
  });
  data->download(tinyEn);
  EXPECT_TRUE(row->downloading());
  EXPECT_FALSE(row->canDownload());
  EXPECT_EQ(SettingsTexts::speechConnecting, row->progressText());
  ASSERT_TRUE(ended(*data, tinyEn));

  EXPECT_TRUE(row->installed());
  EXPECT_TRUE(row->problem().isEmpty()) << row->problem().toStdString();
  EXPECT_EQ(SettingsTexts::speechUsedEnglish, row->usedFor());
  EXPECT_TRUE(row->canRemove());
  EXPECT_FALSE(row->canDownload());
  EXPECT_TRUE(data->status().isEmpty());
  ASSERT_GE(fractions.size(), 3u);
  EXPECT_TRUE(std::ranges::is_sorted(fractions));
  EXPECT_GT(fractions.front(), -0.001);
  EXPECT_DOUBLE_EQ(1.0, fractions.back());
  // "12 KB of 250 KB · about 3 s left", then the check and the conversion.
  EXPECT_TRUE(std::ranges::any_of(texts, [](const QString& t) { return t.contains(u" of "_s) && t.endsWith(u" left"_s); }))
      << texts.join(u" | "_s).toStdString();
  EXPECT_TRUE(texts.contains(SettingsTexts::speechChecking));
  EXPECT_TRUE(texts.contains(SettingsTexts::speechConverting));
  // Once converting, the row never reads as downloading again.
  for (qsizetype i = texts.indexOf(SettingsTexts::speechConverting); i >= 0 && i < texts.size(); ++i)
    EXPECT_FALSE(texts[i].contains(u" of "_s)) << texts.join(u" | "_s).toStdString();
  EXPECT_TRUE(store.find("whisper-tiny.en").has_value());
  // Other rows are untouched, and none is used for other languages.
  EXPECT_FALSE(data->row(u"whisper-tiny"_s)->installed());
  EXPECT_TRUE(data->row(u"whisper-tiny"_s)->usedFor().isEmpty());
  for (const auto& model : StudioAudio::Models::Catalog::all())
    EXPECT_TRUE(data->row(QString::fromUtf8(model.id.data(), qsizetype(model.id.size())))->defaultTag().isEmpty())
        << "a model is here: what is used is marked instead";
}

// Cancel stops the download soon and keeps what came; the row says how far it got, and Download
// again asks the hub only for the rest.
TEST_F(SpeechModelsPage, CancelThenDownloadAgainGoesOnFromThere) {
  const FakeHub hub{served, log, {"--slow", "1024", "5"}};
  auto data = page(hub.endpoint());
  SpeechModelRow* row = data->row(tinyEn);
  const auto weights = static_cast<double>(fs::file_size(served / "model.safetensors"));
  const auto all = weights + static_cast<double>(fs::file_size(served / "config.json") + fs::file_size(served / "vocab.json") +
                                                fs::file_size(served / "preprocessor_config.json"));
  data->download(tinyEn);
  // A third into the weights, the last file.
  const double mark = (all - weights * 2 / 3) / all;
  ASSERT_TRUE(QTest::qWaitFor([&] { return row->fraction().toDouble() > mark; }, 60'000));
  data->cancel(tinyEn);
  EXPECT_TRUE(row->stopping());
  EXPECT_EQ(SettingsTexts::speechStopping, row->progressText());
  ASSERT_TRUE(ended(*data, tinyEn));
  EXPECT_FALSE(row->installed());
  EXPECT_TRUE(row->problem().isEmpty()) << row->problem().toStdString();  // a stop asked for is no failure
  EXPECT_EQ(SettingsTexts::speechDownloadAgain, row->downloadTitle());
  EXPECT_TRUE(row->note().startsWith(u"Stopped at "_s)) << row->note().toStdString();
  EXPECT_TRUE(row->canRemove());  // the stopped download's files can go too
  const fs::path partial = store.partialFolder("whisper-tiny.en") / "model.safetensors";
  ASSERT_TRUE(fs::exists(partial));
  const auto stoppedAt = fs::file_size(partial);

  // A page made anew (the settings page opened again) finds the stopped download.
  auto again = page(hub.endpoint());
  EXPECT_EQ(SettingsTexts::speechDownloadAgain, again->row(tinyEn)->downloadTitle());
  again->download(tinyEn);
  ASSERT_TRUE(ended(*again, tinyEn));
  EXPECT_TRUE(again->row(tinyEn)->installed()) << again->row(tinyEn)->problem().toStdString();
  EXPECT_TRUE(again->row(tinyEn)->note().isEmpty());
  const auto requests = lines(log);
  EXPECT_NE(requests.end(), std::ranges::find(requests, "model.safetensors bytes=" + std::to_string(stoppedAt) + "-"));
}

// A file that is not the one the hub lists is refused with the sentence that says so; nothing is
// installed and the row offers the download again.
TEST_F(SpeechModelsPage, RefusesAWrongChecksumWithItsSentence) {
  const FakeHub hub{served, log, {"--wrong-sha"}};
  auto data = page(hub.endpoint());
  SpeechModelRow* row = data->row(tinyEn);
  data->download(tinyEn);
  ASSERT_TRUE(ended(*data, tinyEn));
  EXPECT_FALSE(row->installed());
  EXPECT_EQ(u"The downloaded file model.safetensors is not the one the Hugging Face hub lists (its size or checksum "
            "differs), so it was deleted. Try the download again."_s,
            row->problem());
  EXPECT_EQ(SettingsTexts::speechDownloadAgain, row->downloadTitle());
  EXPECT_TRUE(store.installed().empty());
}

// With no model and no network the card says so in one sentence, the built-in recogniser named,
// and a download asked elsewhere (the transcription's offer) is told that the hub could not be
// reached; with a model there, the row says so.
TEST_F(SpeechModelsPage, NoModelAndNoNetworkIsOneSentence) {
  auto data = page("http://127.0.0.1:1");  // nothing listens there
  data->download(tinyEn);
  ASSERT_TRUE(ended(*data, tinyEn));
  EXPECT_EQ(SettingsTexts::speechNoModelNoNetwork, data->status());
  EXPECT_TRUE(data->row(tinyEn)->problem().isEmpty());
  EXPECT_EQ(QString::fromUtf8(M::Texts::unreachable.data()), data->whyNot(tinyEn));
  EXPECT_EQ(SettingsTexts::speechTryAgain, data->row(tinyEn)->downloadTitle()) << "nothing came to download again";

  ASSERT_TRUE(store.import(served).has_value());
  data->refresh();
  data->download(u"whisper-base"_s);
  ASSERT_TRUE(ended(*data, u"whisper-base"_s));
  EXPECT_TRUE(data->status().isEmpty());
  EXPECT_EQ(QString::fromUtf8(M::Texts::unreachable.data()), data->row(u"whisper-base"_s)->problem());
}

// Remove asks once: Keep takes it back, Remove removes the model's files.
TEST_F(SpeechModelsPage, RemoveAsksOnceThenRemoves) {
  ASSERT_TRUE(store.import(served).has_value());
  auto data = page("http://127.0.0.1:1");
  SpeechModelRow* row = data->row(tinyEn);
  ASSERT_TRUE(row->installed());
  EXPECT_EQ(SettingsTexts::speechUsedEnglish, row->usedFor());
  data->askRemove(tinyEn);
  EXPECT_TRUE(row->confirmingRemove());
  EXPECT_FALSE(row->canRemove());
  data->keep(tinyEn);
  EXPECT_FALSE(row->confirmingRemove());
  EXPECT_TRUE(row->installed());
  data->askRemove(tinyEn);
  data->remove(tinyEn);
  EXPECT_FALSE(row->installed());
  EXPECT_FALSE(row->confirmingRemove());
  EXPECT_TRUE(row->usedFor().isEmpty());
  EXPECT_TRUE(row->canDownload());
  EXPECT_FALSE(store.find("whisper-tiny.en").has_value());
  EXPECT_FALSE(fs::exists(store.folder() / "whisper-tiny.en.bin"));
  EXPECT_EQ(SettingsTexts::speechNoModel, data->status());
}

// A chosen folder is converted and kept; a file that is no model is refused with its sentence and
// keeps nothing. The folder is shown in the file manager, made first.
TEST_F(SpeechModelsPage, ImportsAChosenFolderAndRefusesAFileThatIsNoModel) {
  auto data = page("http://127.0.0.1:1");
  QSignalSpy imports(data.get(), &SpeechModelsData::importEnded);
  const fs::path junk = root / "notes.bin";
  ModelFixtures::writeAll(junk, "these are notes, not a model");
  data->importFrom({QUrl::fromLocalFile(QString::fromStdString(junk.string()))});
  EXPECT_TRUE(data->importing());
  ASSERT_TRUE(imports.wait(60'000));
  EXPECT_FALSE(data->importing());
  EXPECT_EQ(QString::fromUtf8(M::Texts::notModel.data()), data->problem());
  EXPECT_TRUE(store.installed().empty());

  data->importFrom({QUrl::fromLocalFile(QString::fromStdString(served.string()))});
  ASSERT_TRUE(imports.wait(60'000));
  EXPECT_TRUE(data->problem().isEmpty()) << data->problem().toStdString();
  EXPECT_TRUE(data->row(tinyEn)->installed());

  data->showFolder();
  ASSERT_EQ(1, revealed.size());
  EXPECT_EQ(data->folder(), revealed.front().toLocalFile());
  EXPECT_TRUE(fs::is_directory(store.folder()));
}

// A model's row shows all the audio its finished jobs heard over all the time they took; before
// any job it says so; nonsense is not kept.
TEST_F(SpeechModelsPage, ShowsTheSpeedMeasuredOverFinishedJobs) {
  SpeechModels::recordSpeed(u"whisper-base"_s, 120, 10);
  SpeechModels::recordSpeed(u"whisper-base"_s, 15, 20);  // 135 s of audio in 30 s
  SpeechModels::recordSpeed(u"whisper-small"_s, 60, 0);
  SpeechModels::recordSpeed(u"whisper-small"_s, std::nan(""), 2);
  SpeechModels::recordSpeed(u"whisper-small"_s, -3, 2);
  auto data = page("http://127.0.0.1:1");
  EXPECT_EQ(u"4.5\u00d7 real time here"_s, data->row(u"whisper-base"_s)->speed());
  EXPECT_EQ(SettingsTexts::speechNotMeasured, data->row(u"whisper-small"_s)->speed());
  SpeechModels::recordSpeed(u"whisper-small"_s, 600, 50);
  data->refresh();
  EXPECT_EQ(u"12\u00d7 real time here"_s, data->row(u"whisper-small"_s)->speed());
  EXPECT_FALSE(SpeechModels::measuredSpeed(u"whisper-tiny"_s).has_value());
}

TEST(SpeechModelTexts, TimeLeft) {
  const std::vector<std::pair<double, QString>> cases{
      {0.2, u"about 1 s left"_s},    {44.1, u"about 45 s left"_s},       {60, u"about 1 min left"_s},
      {61, u"about 2 min left"_s},   {3599, u"about 1 h 0 min left"_s},     {3600, u"about 1 h 0 min left"_s},
      {5000, u"about 1 h 24 min left"_s}, {std::nan(""), u"about 1 s left"_s}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(text, SpeechModelsData::timeLeftText(seconds)) << seconds;
}

}  // namespace
}  // namespace speech_models_tests
