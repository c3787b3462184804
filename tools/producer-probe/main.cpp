// producer-probe: runs Producer requests on the agent engine from the command line and prints what
// comes back, one line each.
//
//   producer-probe agents
//   producer-probe providers
//   producer-probe turn [--folder DIR] [--model M] [--fallback M]... [--session ID] [--data DIR]
//                       [--web] PROMPT
//   producer-probe tools PACKAGE [--brain builtIn|claudeCode|codex] [--reference IMAGE]
//   producer-probe tools --library FOLDER [--brain ...]
//
// "agents" looks for Claude Code and Codex as the application does without the engine (the login
// shell's PATH, the sign-in checks) and prints "agent NAME PATH signed-in|signed-out" or
// "agent NAME missing". The engine is found as the application finds it ($OSTREL_BIN first). A turn offers one studio
// tool, "probe_echo", which answers with the arguments it was given. Output lines: "started ID",
// "text JSON-TEXT", "tool NAME", "paragraph", "call NAME ARGUMENTS" when a tool runs, and last
// "finished" or "finished KIND [JSON-TEXT]". The status is 0 for a turn that ended without a
// failure, 1 for one that failed and 2 for a command line that cannot be used.
//
// "tools" opens the episode package (or, with --library, no episode of the library folder) and
// serves the studio tools a turn of that brain would get (claudeCode unless --brain says
// otherwise) over the loopback MCP tool server; it prints "PORT PATH TOKEN" once listening, then
// "change KIND STEP" for every change a tool makes, and ends when its standard input closes, once
// the episode is saved.
#include "Producer/AgentLookup.hpp"
#include "Producer/Instructions.hpp"
#include "Producer/OstrelEngine.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>

#ifdef PRODUCER_PROBE_STUDIO_TOOLS
// The "tools" command, in StudioToolsServe.cpp.
int tools(const QStringList& args);
#endif

using namespace Producer;

namespace {

std::string quoted(const QString& text) { return nlohmann::json(text.toStdString()).dump(); }

void print(const std::string& line) {
  std::cout << line << '\n';
  std::cout.flush();
}

std::string describe(const AgentEvent& event) {
  switch (event.kind) {
    case AgentEvent::Kind::started:
      return "started " + event.text.toStdString();
    case AgentEvent::Kind::text:
      return "text " + quoted(event.text);
    case AgentEvent::Kind::tool:
      return "tool " + event.text.toStdString();
    case AgentEvent::Kind::paragraph:
      return "paragraph";
    case AgentEvent::Kind::finished:
      break;
  }
  if (!event.failure) return "finished";
  switch (event.failure->kind) {
    case AgentFailure::Kind::missing:
      return "finished missing";
    case AgentFailure::Kind::signedOut:
      return "finished signedOut";
    case AgentFailure::Kind::limit:
      return "finished limit";
    case AgentFailure::Kind::unreachable:
      return "finished unreachable";
    case AgentFailure::Kind::other:
      break;
  }
  return "finished other " + quoted(event.failure->text);
}

ProducerTools probeTools() {
  return ProducerTools(
      []() -> QCoro::Task<QList<ProducerTool>> {
        co_return QList<ProducerTool>{ProducerTool(QStringLiteral("probe_echo"),
                                                   QStringLiteral("Repeats its arguments."),
                                                   nlohmann::json{{"text", {{"type", "string"}}}}, {})};
      },
      [](QString name, QByteArray arguments) -> QCoro::Task<ProducerToolResult> {
        print("call " + name.toStdString() + " " + arguments.toStdString());
        if (name != QStringLiteral("probe_echo"))
          co_return ProducerToolResult(QStringLiteral("No tool named ") + name + QStringLiteral("."), true);
        co_return ProducerToolResult(QStringLiteral("echo ") + QString::fromUtf8(arguments));
      });
}

QCoro::Task<int> agents() {
  Environment environment = co_await AgentLookup::environment();
  for (AgentLookup::Kind kind : AgentLookup::allKinds) {
    std::string name = AgentLookup::rawValue(kind).toStdString();
    auto found = co_await AgentLookup::find(kind, environment);
    if (!found)
      print("agent " + name + " missing");
    else
      print("agent " + name + " " + found->executable.toStdString() + (found->signedIn ? " signed-in" : " signed-out"));
  }
  co_return 0;
}

QCoro::Task<int> providers(OstrelEngine& engine) {
  auto list = co_await engine.providers();
  co_await engine.close();
  if (!list) {
    print("failed " + quoted(list.error().message));
    co_return 1;
  }
  for (const OstrelProvider& p : *list)
    print("provider " + p.name.toStdString() + (p.ready ? " ready" : " not-ready") +
          (p.subscription ? " subscription" : " api"));
  co_return 0;
}

QCoro::Task<int> turn(OstrelEngine& engine, OstrelTurn request) {
  AgentStream events = engine.run(std::move(request));
  int status = 1;
  while (auto event = co_await events.next()) {
    print(describe(*event));
    if (event->kind == AgentEvent::Kind::finished) status = event->failure ? 1 : 0;
  }
  co_await engine.close();
  co_return status;
}

int usage() {
  std::cerr << "usage: producer-probe agents\n"
               "       producer-probe providers\n"
               "       producer-probe turn [--folder DIR] [--model M] [--fallback M]... [--session ID] [--data DIR] "
               "[--web] PROMPT\n"
               "       producer-probe tools PACKAGE|--library FOLDER [--brain builtIn|claudeCode|codex] "
               "[--reference IMAGE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) return usage();
  QString command = args.takeFirst();
  if (command == QStringLiteral("agents")) return args.isEmpty() ? QCoro::waitFor(agents()) : usage();
#ifdef PRODUCER_PROBE_STUDIO_TOOLS
  if (command == QStringLiteral("tools")) return tools(args);
#endif

  OstrelTurn request;
  request.model = QStringLiteral("claude-code");
  request.folder = QDir::currentPath();
  request.instructions = Instructions::ostrelProducer();
  request.tools = probeTools();
  QString data = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                     .filePath(QStringLiteral("Corvane/Producer/ostrel"));
  QStringList prompt;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    bool hasValue = i + 1 < args.size();
    if (a == QStringLiteral("--web"))
      request.webSearch = true;
    else if (a == QStringLiteral("--folder") && hasValue)
      request.folder = QDir(args[++i]).absolutePath();
    else if (a == QStringLiteral("--model") && hasValue)
      request.model = args[++i];
    else if (a == QStringLiteral("--fallback") && hasValue)
      request.fallback << args[++i];
    else if (a == QStringLiteral("--session") && hasValue)
      request.session = args[++i];
    else if (a == QStringLiteral("--data") && hasValue)
      data = QDir(args[++i]).absolutePath();
    else if (a.startsWith(QStringLiteral("--")))
      return usage();
    else
      prompt << a;
  }
  request.prompt = prompt.join(u' ');

  Environment environment = processEnvironment();
  auto program = OstrelEngine::locate(QCoreApplication::applicationDirPath(), environment);
  if (!program) {
    std::cerr << "producer-probe: the agent engine was not found; set OSTREL_BIN to its program.\n";
    return 2;
  }
  QDir().mkpath(data);
  OstrelEngine engine(*program, data, environment, {});

  if (command == QStringLiteral("providers") && prompt.isEmpty()) return QCoro::waitFor(providers(engine));
  if (command == QStringLiteral("turn") && !request.prompt.isEmpty())
    return QCoro::waitFor(turn(engine, std::move(request)));
  return usage();
}
