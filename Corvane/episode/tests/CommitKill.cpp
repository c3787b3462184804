// Opens the package given, commits renames as fast as it can and says so after the first: the
// test kills it at that moment, while saves are in flight.
#include "OpenEpisode.hpp"

#include "VezuveVor/document/Edit.hpp"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  Corvane::OpenEpisode::useEngines({});
  const QUrl url = QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1]));
  std::shared_ptr<Corvane::OpenEpisode> episode;
  QCoro::waitFor([&]() -> QCoro::Task<> {
    const Corvane::OpenEpisode::OnChange none;
    auto opened = co_await Corvane::OpenEpisode::open(url, none);
    episode = opened.episode;
  }());
  if (!episode) return 1;
  int count = 0;
  QTimer commits;
  QObject::connect(&commits, &QTimer::timeout, [&] {
    episode->apply(VezuveVor::Edit::rename("Commit " + std::to_string(++count)), Corvane::Change::rename);
    if (count == 1) {
      std::puts("committed");
      std::fflush(stdout);
    }
  });
  commits.start(0);
  return QCoreApplication::exec();
}
