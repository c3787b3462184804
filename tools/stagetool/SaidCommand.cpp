// stagetool said [--home DIR] QUERY: the search in what was said over the home list of that
// home's library, as the home page runs it; one hit a line: package folder, tab, time, tab, quote.
#include "Command.hpp"

#include "ClockText.hpp"
#include "HomeData.hpp"
#include "Launch.hpp"
#include "Library.hpp"
#include "StudioSetup.hpp"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFileInfo>
#include <cstdio>

namespace {

QCoro::Task<> noWait(std::chrono::milliseconds) { co_return; }

int said(std::span<const std::string> args) {
  QStringList launchArguments{QStringLiteral("stagetool")};
  std::optional<QString> query;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--home" && i + 1 < args.size()) {
      launchArguments << QStringLiteral("--home") << QString::fromStdString(args[++i]);
    } else if (!query) {
      query = QString::fromStdString(args[i]);
    } else {
      std::fputs("stagetool said: one query only (quote a phrase)\n", stderr);
      return 2;
    }
  }
  if (!query) {
    std::fputs("stagetool said: a query is needed\n", stderr);
    return 2;
  }
  const Corvane::Launch launch = Corvane::Launch::parse(launchArguments);
  Corvane::StudioSetup setup(launch.episodes, nullptr);
  Corvane::Library library(launch.episodes, Corvane::Library::State::loading, &setup, nullptr);
  QCoro::waitFor(library.refresh());
  if (library.state() == Corvane::Library::State::failed) {
    std::fprintf(stderr, "stagetool said: %s\n", Corvane::message(*library.error()).toUtf8().constData());
    return 1;
  }

  auto seams = Corvane::HomeData::standardSeams();
  seams.sleep = &noWait;
  Corvane::HomeData home(&library, false, launch.movies, std::nullopt, seams);
  bool finished = false;
  QObject::connect(&home, &Corvane::HomeData::searchFinished, [&finished] { finished = true; });
  home.setQuery(*query);
  // A query too short to search ends at once, with no hits.
  if (query->trimmed().size() >= 3)
    while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  for (const auto& hit : home.said()) {
    const QString line = QFileInfo(hit.url.toLocalFile()).fileName() + u'\t' + Corvane::clockText(hit.frame) + u'\t' +
                         hit.quote + u'\n';
    std::fputs(line.toUtf8().constData(), stdout);
  }
  return 0;
}

const CommandRegistration registration{
    {"said", "said [--home DIR] QUERY   hits of QUERY in what was said, as the home page finds them", &said}};

}  // namespace
