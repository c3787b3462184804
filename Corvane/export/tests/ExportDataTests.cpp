#include "Desk.hpp"
#include "ExportData.hpp"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace Corvane;
using namespace Qt::StringLiterals;
using StudioAudio::ExportError;
using StudioAudio::ExportFormat;
using StudioAudio::ExportReport;

namespace {

class Export : public ::testing::Test {
 protected:
  // The snapshot callback reads dir, title and sound, and the export folder comes from dir, so
  // data must stay the last member: the others are then built before it and destroyed after it.
  Export() : data([this] { return snapshot(); }, QDir(dir.path()).filePath(u"Exports"_s), &desk) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }

  // Built afresh on every call, so a test that changes title or sound affects the next snapshot
  // taken, not one already handed out.
  ExportData::Snapshot snapshot() {
    auto episode = VezuveVor::Episode::makeNew(title, 0, 1);
    episode.sound = sound;
    return {episode, {std::filesystem::path(dir.path().toStdString())}};
  }
  // Processes events while it polls, which lets a finished run change the state; gives false if
  // the kind is not reached within five seconds.
  bool waitFor(ExportData::Kind kind) {
    return QTest::qWaitFor([&] { return data.state().kind == kind; }, 5000);
  }
  // Writes the files it is asked for and reports them measured; while `held` holds true (for at
  // most five seconds), it has not begun, so the run is still going however quickly it would end.
  static ExportData::Run writes(double integrated, double peak, std::shared_ptr<std::atomic<bool>> held = {}) {
    // Captures by copy because the run is called after writes has returned; the shared pointer
    // keeps the flag alive for both the test and the run.
    return [=](const ExportData::Snapshot&, const std::vector<StudioAudio::ExportFile>& files,
               const StudioAudio::ExportProgressHandler& progress, std::stop_token) {
      for (int waited = 0; held && *held && waited < 5000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::vector<ExportReport> reports;
      progress({0.5, false});
      for (const auto& file : files) {
        // Opening for writing is enough to create an empty file, and the temporary closes it at
        // the end of the statement.
        QFile(QString::fromStdString(file.url.string())).open(QIODevice::WriteOnly);
        reports.push_back({file.url, file.format, {integrated, peak}, 1});
      }
      return std::expected<std::vector<ExportReport>, ExportError>(reports);
    };
  }

  QTemporaryDir dir;
  std::string title = "Talk";
  std::optional<VezuveVor::StudioSound> sound;
  Desk desk;
  ExportData data;
};

}  // namespace

TEST_F(Export, ARunWritesThreeFilesAndMeasuresThem) {
  EXPECT_EQ(data.state().kind, ExportData::Kind::ready);
  EXPECT_TRUE(data.measured(int(ExportFormat::wav)).isEmpty());
  QDir().mkpath(QDir(dir.path()).filePath(u"Exports"_s));
  // Only the M4A name is taken, yet all three files must move on to "Talk 2", so that one export
  // shares one base name.
  QFile(QDir(dir.path()).filePath(u"Exports/Talk.m4a"_s)).open(QIODevice::WriteOnly);
  const auto held = std::make_shared<std::atomic<bool>>(true);
  data.setRun(writes(-16, -1.23, held));
  data.exportFiles();
  data.exportFiles();  // a second press while running starts nothing
  // The run is still held here, so the ending must be registered; without the hold a quick run
  // could already have removed it.
  EXPECT_TRUE(desk.hasEndings());
  *held = false;
  ASSERT_TRUE(waitFor(ExportData::Kind::done));
  EXPECT_FALSE(desk.hasEndings());
  ASSERT_EQ(data.state().reports.size(), 3u);
  EXPECT_EQ(data.state().reports[0].format, ExportFormat::mp3);
  EXPECT_EQ(data.state().reports[2].format, ExportFormat::wav);
  EXPECT_EQ(data.savedName(), u"Talk 2"_s);
  // The peak of −1.23 is shown to one decimal as −1.2, and the minus is the typographic U+2212,
  // not a hyphen.
  EXPECT_EQ(data.measured(int(ExportFormat::wav)), u"−16.0 LUFS · −1.2 dB"_s);
  for (const char* name : {"Talk 2.mp3", "Talk 2.m4a", "Talk 2.wav"})
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(u"Exports/"_s + QString::fromUtf8(name)))) << name;
}

TEST_F(Export, ProgressIsShownInHundredths) {
  std::atomic<bool> go = false;
  data.setRun([&](const ExportData::Snapshot&, const std::vector<StudioAudio::ExportFile>&,
                  const StudioAudio::ExportProgressHandler&, std::stop_token stop) {
    while (!go && !stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return std::expected<std::vector<ExportReport>, ExportError>(std::unexpected(ExportError::cancel()));
  });
  data.exportFiles();
  // Made after exportFiles, so the signals it emits before returning are not counted.
  QSignalSpy changed(&data, &ExportData::stateChanged);
  data.report({0.5, false});
  data.report({0.504, false});
  data.report({0.504, true});
  data.report({0.9999, true});
  data.report({1.0, true});
  // Five reports give four signals: 0.5 is new, 0.504 is still 50 hundredths, the flag then turns,
  // 0.9999 counts as 99, and 1.0 as 100. Were 0.9999 rounded up, the last report would change
  // nothing.
  EXPECT_EQ(changed.count(), 4);
  EXPECT_DOUBLE_EQ(data.done(), 1.0);
  data.cancel();
  ASSERT_TRUE(waitFor(ExportData::Kind::ready));
  // A cancelled run goes back to ready rather than failed and leaves no message.
  EXPECT_TRUE(data.failure().isEmpty());
}

TEST_F(Export, FailuresAndTheLoudnessLine) {
  EXPECT_EQ(data.targetName(), u"Podcast apps · −16 LUFS"_s);
  data.setRun([](const ExportData::Snapshot&, const std::vector<StudioAudio::ExportFile>&,
                 const StudioAudio::ExportProgressHandler&, std::stop_token) {
    return std::expected<std::vector<ExportReport>, ExportError>(std::unexpected(ExportError::nothing()));
  });
  data.exportFiles();
  ASSERT_TRUE(waitFor(ExportData::Kind::failed));
  EXPECT_EQ(data.failure(), u"There's nothing to export yet. Record or bring in some sound first."_s);
  data.setRun(writes(-16, -1));
  data.exportFiles();  // a retry
  ASSERT_TRUE(waitFor(ExportData::Kind::done));

  sound = VezuveVor::StudioSound::standard();
  sound->loudness = false;
  ExportData asMixed([this] { return snapshot(); }, dir.path(), nullptr);
  EXPECT_EQ(asMixed.targetName(), u"As mixed"_s);
  sound->loudness = true;
  // Targets are in hundredths, so −2000 is −20 LUFS; it has no name of its own and is shown as a
  // bare number.
  sound->target = -2000;
  ExportData other([this] { return snapshot(); }, dir.path(), nullptr);
  EXPECT_EQ(other.targetName(), u"−20.0 LUFS"_s);

  // An export folder that cannot be made.
  QFile(QDir(dir.path()).filePath(u"blocked"_s)).open(QIODevice::WriteOnly);
  // The parent in this path is a regular file, so no folder can be made below it, whatever the
  // user's permissions.
  ExportData blocked([this] { return snapshot(); }, QDir(dir.path()).filePath(u"blocked/Exports"_s), nullptr);
  blocked.exportFiles();
  ASSERT_TRUE(QTest::qWaitFor([&] { return blocked.state().kind == ExportData::Kind::failed; }, 5000));
  EXPECT_EQ(blocked.failure(), QDir(dir.path()).filePath(u"blocked/Exports"_s) +
                                   u" couldn't be written. Check that its folder is there and that you can write in it."_s);
}

TEST_F(Export, TheQuitEndingCancelsAndWaits) {
  data.setRun([](const ExportData::Snapshot&, const std::vector<StudioAudio::ExportFile>&,
                 const StudioAudio::ExportProgressHandler&, std::stop_token stop) {
    while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return std::expected<std::vector<ExportReport>, ExportError>(std::unexpected(ExportError::cancel()));
  });
  data.exportFiles();
  // This run ends only on a stop request, so the wait can return only if the ending asks for one.
  // The state is checked straight afterwards with no further wait, so the ending must also have
  // let the run settle.
  QCoro::waitFor(desk.finishForQuit());
  EXPECT_EQ(data.state().kind, ExportData::Kind::ready);
  EXPECT_FALSE(data.running());
}
