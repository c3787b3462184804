// producer-probe tools: the studio tools of one package (or of none) served over the loopback MCP
// tool server, as a turn of the chosen brain would get them.
#include "Change.hpp"
#include "Library.hpp"
#include "OpenEpisode.hpp"
#include "StudioSetup.hpp"
#include "StudioTools.hpp"

#include "Producer/ToolServer.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QUrl>

#include <iostream>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

using namespace Corvane;

namespace {

// Sets up a studio folder, its library and at most one open episode, then serves their tools until
// standard input ends. Qt's event loop drives everything on the main thread: the notifier on
// standard input ends the loop, and the shutdown steps follow it. Standard output is a protocol
// for the calling program, first the address line and then one line per change, so each line is
// flushed as it is written.
void say(const std::string& line) {
  std::cout << line << '\n';
  std::cout.flush();
}

int toolsUsage() {
  std::cerr << "usage: producer-probe tools PACKAGE|--library FOLDER [--brain builtIn|claudeCode|codex] "
               "[--reference IMAGE]\n";
  return 2;
}

}  // namespace

int tools(const QStringList& args) {
  QString package, folder, brain = QStringLiteral("claudeCode");
  std::optional<QString> reference;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == QStringLiteral("--library") && hasValue)
      folder = QDir(args[++i]).absolutePath();
    else if (a == QStringLiteral("--brain") && hasValue)
      brain = args[++i];
    else if (a == QStringLiteral("--reference") && hasValue)
      reference = QFileInfo(args[++i]).absoluteFilePath();
    else if (!a.startsWith(QStringLiteral("--")) && package.isEmpty())
      package = QDir(a).absolutePath();
    else
      return toolsUsage();
  }
  // Exactly one of the two must be given: the test is true both when neither is set and when both
  // are.
  if (package.isEmpty() == folder.isEmpty()) return toolsUsage();
  if (brain != QStringLiteral("builtIn") && brain != QStringLiteral("claudeCode") && brain != QStringLiteral("codex"))
    return toolsUsage();

  // Nothing is played here: the episode's player goes without an output device.
  OpenEpisode::useEngines([](std::shared_ptr<AudioCore::Sources>, AudioCore::Engine::MainExecutor)
                              -> std::expected<AudioCore::Engine, AudioCore::AudioError> {
    return std::unexpected(AudioCore::AudioError::device);
  });
  // For a single package, the library is the folder the package lies in, so its neighbours belong
  // to the studio too.
  if (folder.isEmpty()) folder = QFileInfo(package).absolutePath();
  StudioSetup setup(folder, nullptr);
  Library library(folder, Library::State::loading, &setup, nullptr);
  QCoro::waitFor(library.refresh());

  std::shared_ptr<OpenEpisode> episode;
  if (!package.isEmpty()) {
    const QUrl url = QUrl::fromLocalFile(package);
    // The callback holds library by reference, so the library has to outlive the episode; it is
    // declared earlier, and the episode is released explicitly at the end.
    const OpenEpisode::OnChange changed = [&library, url](const VezuveVor::Episode& now) { library.update(now, url); };
    auto opened = QCoro::waitFor(OpenEpisode::open(url, changed));
    if (!opened) {
      std::cerr << "producer-probe: the package could not be opened.\n";
      return 1;
    }
    episode = std::move(opened.episode);
  }

  const bool onDevice = brain == QStringLiteral("builtIn");
  auto catalogue = StudioTools::make(episode, &library, onDevice ? 600 : 2500, !onDevice);
  catalogue->reference = reference;
  catalogue->made = [](const ProducerChange& change) {
    say("change " + std::string(ProducerChange::caseName(change.made.index())) + " " + change.step.text());
  };

  Producer::ToolServer server;
  const auto port = server.start();
  if (!port) {
    std::cerr << "producer-probe: " << port.error().toStdString() << "\n";
    return 1;
  }
  const QString path = server.open(catalogue->tools());
  // Printed only once the server listens and the path is open, so a client may connect as soon as
  // it reads the line.
  say(std::to_string(*port) + " " + path.toStdString() + " " + server.token().toStdString());

  // Ends when standard input closes (or reads "quit"), once every save has reached the disk.
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&input] {
    // Only what is there now is read: the main thread never waits on the input.
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0) return;
    char buffer[256];
    const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // An interrupted or empty read is no end of input; the notifier will fire again.
    if (read < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (read <= 0 || std::string_view(buffer, std::size_t(read)).starts_with("quit")) {
      // A closed input stays readable, so the notifier would keep firing if it were left enabled.
      input.setEnabled(false);
      QCoreApplication::quit();
    }
  });
  QCoreApplication::exec();
  // The order matters: the path is closed first, then the catalogue, which was given the episode,
  // is released before the episode itself. The wait comes last so that the process does not exit
  // with saves still pending.
  server.close(path);
  catalogue.reset();
  episode.reset();
  QCoro::waitFor(OpenEpisode::allWritten());
  return 0;
}
