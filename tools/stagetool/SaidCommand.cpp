// stagetool said [--home DIR] QUERY: the search in what was said over the home list of that
// home's library, as the home page runs it; one hit a line: package folder, tab, time, tab, quote.
#include "ClockText.hpp"
#include "HomeData.hpp"
#include "SaidFolding.hpp"
#include "Launch.hpp"
#include "Library.hpp"
#include "StudioSetup.hpp"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFileInfo>
#include <cstdio>

namespace {

QCoro::Task<> noWait(std::chrono::milliseconds) { co_return; }

}  // namespace

namespace stagetool {

int said(const QStringList& args) {
  QStringList launchArguments{QStringLiteral("stagetool")};
  std::optional<QString> query;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == u"--home" && i + 1 < args.size()) {
      launchArguments << QStringLiteral("--home") << args[++i];
    } else if (!query) {
      query = args[i];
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
  if (Corvane::SaidFolding::characters(query->trimmed()) >= 3)
    while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  for (const auto& hit : home.said()) {
    const QString line = QFileInfo(hit.url.toLocalFile()).fileName() + u'\t' + Corvane::clockText(hit.frame) + u'\t' +
                         hit.quote + u'\n';
    std::fputs(line.toUtf8().constData(), stdout);
  }
  return 0;
}

}  // namespace stagetool
