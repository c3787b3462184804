// Records one take through the record model into a package, from the engine's fake capture,
// and says how many frames are written until it is killed: the program the kill test ends with
// SIGKILL in the middle of a take.
#include "OpenEpisode.hpp"
#include "RecordData.hpp"
#include "StudioRecorder.hpp"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

using namespace Corvane;

namespace {

QCoro::Task<> run(QString package) {
  auto opened = co_await OpenEpisode::open(QUrl::fromLocalFile(package), {});
  if (!opened) {
    std::puts("unopened");
    QCoreApplication::exit(2);
    co_return;
  }
  RecordInput input;
  input.sources = [] {
    return std::vector<RecordSource>{{QUuid::createUuid(), std::nullopt, RecordSource::Device{"fake", 0, false}, "Fake"}};
  };
  input.make = [](const VezuveVor::EpisodePackage& into, const std::vector<RecordSource>& sources)
      -> std::expected<std::unique_ptr<TakeRecorder>, AudioCore::AudioError> {
    return std::make_unique<StudioRecorder>(StudioAudio::Recorder::fake(into, 480, std::int64_t(sources.size())));
  };
  auto* record = new RecordData(opened.episode, nullptr, input, RecordData::State::ready(), qApp);
  co_await record->start();
  if (record->state() != RecordData::State::recording()) {
    std::printf("failed %s\n", record->messageText().toUtf8().constData());
    QCoreApplication::exit(3);
    co_return;
  }
  auto* tell = new QTimer(qApp);
  QObject::connect(tell, &QTimer::timeout, [record] {
    std::printf("frames %lld\n", static_cast<long long>(record->elapsed()));
    std::fflush(stdout);
  });
  tell->start(100);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 64;
  QTimer::singleShot(0, [package = QString::fromLocal8Bit(argv[1])] { run(package); });
  return QCoreApplication::exec();
}
