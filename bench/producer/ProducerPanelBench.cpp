// The Producer panel in a real window (run under Xvfb): its thread while a reply streams and while
// a long thread scrolls, timed by the frame-timing monitor (`Measure`), which splits the main
// thread's awake time at every frame the window swaps. Beside the monitor's work per frame it
// prints the intervals between swapped frames, and for a stream the main thread's processor time
// per event taken. Goal: p99 under 16.7 ms, the 60 Hz frame budget.
//
//   bench-producer-panel stream [SECONDS]       a reply streamed at 1,000 text events a second
//                                               into an empty thread (30 s unless told)
//   bench-producer-panel scroll                 a 5,000-item thread scrolled from top to bottom
//   bench-producer-panel long-stream [SECONDS]  a reply streamed as above at the foot of the
//                                               5,000-item thread (10 s unless told)
//   bench-producer-panel hosted [SECONDS]       a hosted turn followed while its chat hears
//                                               1,000 events a second (30 s unless told)
//
// A last argument "without=WHAT[,WHAT]" measures a floor: the run with parts of the window left
// out. "glass" hides the panel glass's two shader effects, "spinner" the working row's spinner,
// "pulse" stops the header mark's pulse, "panel" hides the whole panel (an empty window; the
// thread still takes every event).
//
// The brain is a stand-in whose events come from a thread of their own, one word each, a blank
// line after every 80 words, as a brain's stream hands them to the main thread. The hosted turn
// runs the real hosted brain: its routes against the scripted test backend on 127.0.0.1, its chat
// topic fed from a thread of its own as the realtime socket hands events on (20-byte text chunks,
// a blank line after every 80, a finished service tool every 50 events), the chat's states
// followed on the main thread into the open thread.
#include "Agents.hpp"
#include "Icons.hpp"
#include "Measure.hpp"
#include "ProducerData.hpp"
#include "ProducerViews.hpp"

#include "Producer/AgentStream.hpp"

#include "Corvane/Backend/TDBackendBackend.hpp"
#include "Tandro/Gateway/GatewayChats.hpp"
#include "Tandro/TndBackendClient.hpp"
#include "TestClient.hpp"
#include "support/ScriptedGateways.hpp"

#include <nlohmann/json.hpp>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ProducerPlugin)

using namespace Corvane;
using Producer::AgentEvent;
using Producer::AgentStream;

namespace {

constexpr double budgetMs = 1000.0 / 60;
constexpr int eventsPerSecond = 1000;
constexpr int threadItems = 5000;

double threadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double percentile99(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return Measure::p99(values);
}

// A long thread as conversations leave it: the person's message, a reply of a few sentences, a
// change card, now and then a note.
void fill(ProducerData& producer) {
  const std::string reply =
      "The first take runs long: the intro repeats the title twice and the guest's answer about the "
      "night trains wanders before it lands. I would cut from the second mention of the title to "
      "where the guest says the line about the kitchen radio.";
  for (int i = 0; i < threadItems; ++i) {
    switch (i % 4) {
      case 0:
        producer.append(ProducerItem::Mine{"Could you tighten part " + std::to_string(i / 4 + 1) + "?"},
                        QStringLiteral("studio"));
        break;
      case 1:
        producer.append(ProducerItem::Reply{reply}, QStringLiteral("studio"));
        break;
      case 2:
        producer.append(ProducerChange{ProducerChange::Marks{.fillers = 3 + i % 7, .pauses = 2, .shorter = 96000},
                                       VezuveVor::UUID::random()},
                        QStringLiteral("studio"));
        break;
      default:
        producer.append(i % 8 == 3 ? ProducerItem::Kind(ProducerNote(ProducerNote::Kind::stopped))
                                   : ProducerItem::Kind(ProducerItem::Reply{"Done. Anything else?"}),
                        QStringLiteral("studio"));
    }
  }
}

QQuickItem* named(QQuickItem* item, const QString& name) {
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = named(child, name)) return found;
  return nullptr;
}

struct Run {
  QQuickWindow* window = nullptr;
  QQuickItem* list = nullptr;
  ProducerData* producer = nullptr;
  Measure* measure = nullptr;
  std::vector<double> swaps;
  double cpuBefore = 0;
  double wallBefore = 0;
  std::atomic<int> sent{0};
  std::thread feeder;
};

void begin(Run& run) {
  run.swaps.clear();
  run.measure = new Measure();
  run.measure->start();
  run.cpuBefore = threadCpu();
  run.wallBefore = Measure::Clocks::system().now();
}

void report(Run& run, const char* what, long long events) {
  const double cpu = threadCpu() - run.cpuBefore;
  const double wall = Measure::Clocks::system().now() - run.wallBefore;
  const MeasureReport report = run.measure->stop();
  std::vector<double> intervals;
  for (std::size_t i = 1; i < run.swaps.size(); ++i) intervals.push_back((run.swaps[i] - run.swaps[i - 1]) * 1000);
  const double intervalP99 = percentile99(intervals);
  const double intervalMax = intervals.empty() ? 0 : *std::max_element(intervals.begin(), intervals.end());
  std::printf("%s: %lld frames, %lld skipped, stalls over 100 ms: %lld\n", what, static_cast<long long>(report.frames),
              static_cast<long long>(report.skipped), static_cast<long long>(report.stalls));
  std::printf("  main thread work per frame: p99 %.3f ms, max %.3f ms (cpu p99 %.3f ms); %.2f of the %.1f ms budget\n",
              report.workP99, report.workMax, report.cpuP99, report.workP99 / budgetMs, budgetMs);
  std::printf("  frame intervals: p99 %.3f ms, max %.3f ms\n", intervalP99, intervalMax);
  if (events > 0)
    std::printf("  %lld events taken, main thread processor time per event %.4f ms (%.1f%% of the main thread)\n",
                events, cpu * 1000 / double(events), 100 * cpu / std::max(1e-9, wall));
  delete run.measure;
  run.measure = nullptr;
}

// A turn on the stand-in brain: first `quiet` seconds of working without words (the spinner and
// the working marks animate: the window's own frames), then `seconds` of words at 1,000 a second
// from a thread of their own.
constexpr int quiet = 5;

void stream(Run& run, int seconds, const char* what) {
  run.producer->setBrains([&run, seconds](const ProducerData::TurnStart&) {
    auto [events, sink] = AgentStream::make();
    run.feeder = std::thread([&run, sink, seconds] {
      using Clock = std::chrono::steady_clock;
      const auto start = Clock::now() + std::chrono::seconds(quiet);
      const int total = seconds * eventsPerSecond;
      for (int i = 0; i < total; ++i) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1000000LL / eventsPerSecond));
        const QString word = i % 80 == 79 ? QStringLiteral("night.\n\n") : QStringLiteral("train ");
        if (!sink.yield(AgentEvent::textPart(i == 0 ? QStringLiteral("Here is everything. ") : word))) return;
        run.sent.fetch_add(1);
      }
      sink.yield(AgentEvent::finished());
      sink.finish();
    });
    return std::move(events);
  });
  run.sent = 0;
  begin(run);
  run.producer->send(QStringLiteral("Tell me everything about this episode."));
  QTimer::singleShot(std::chrono::seconds(quiet), [&run] {
    report(run, "working, before the first word", 0);
    begin(run);
  });
  auto* watch = new QTimer(qApp);
  QObject::connect(watch, &QTimer::timeout, [&run, watch, what] {
    if (run.producer->isWorking() || !run.measure) return;
    watch->deleteLater();
    run.feeder.join();
    report(run, what, run.sent.load());
    QTimer::singleShot(300, [] { QCoreApplication::exit(0); });
  });
  watch->start(50);
}

// The hosted service: the scripted test backend answering the chat's routes, and the chat's topic.
struct Hosted {
  Tandry::Testing::TestBackend backend;
  std::shared_ptr<Tandry::TandryClient> sdk;
  std::shared_ptr<Tandro::Testing::ScriptedGateways> topics = std::make_shared<Tandro::Testing::ScriptedGateways>();
  std::shared_ptr<const Tandro::TndBackendClient> client;
  std::string problem;

  Hosted() {
    if (!backend.problem().empty()) {
      problem = backend.problem();
      return;
    }
    sdk = CorvaneTesting::testClient(backend, &problem);
    if (!sdk) return;
    auto made = std::make_shared<Tandro::TndBackendClient>(*Backend::backend(sdk)._td);
    made->gateways = topics;
    made->chats = Tandro::GatewayChats::make();
    made->me = [] { return std::optional<std::string>("u1"); };
    client = made;
    auto answer = [&](const std::string& path, const nlohmann::json& body) {
      backend.answer(nlohmann::json::array({{{"method", "POST"},
                                             {"path", path},
                                             {"status", 200},
                                             {"headers", {{"Content-Type", "application/json"}}},
                                             {"body", body.dump()},
                                             {"sticky", true}}}));
    };
    answer("/producer/chats", {{"chatId", "c_bench"}});
    answer("/producer/chats/c_bench/send", {{"ok", true}, {"turnId", "t1"}});
  }
};

// A hosted turn: `quiet` seconds of the turn running without words, then `seconds` of chat events
// at 1,000 a second on the chat's topic, then the turn's end.
void hosted(Run& run, Hosted& service, int seconds) {
  service.topics->onJoined = [&run, &service, seconds](const std::string& topic) {
    if (run.feeder.joinable()) return;
    run.feeder = std::thread([&run, &service, topic, seconds] {
      using Clock = std::chrono::steady_clock;
      std::int64_t seq = 0;
      auto say = [&](const std::string& type, nlohmann::json data, bool sequenced) {
        nlohmann::json event{{"type", type}, {"data", std::move(data)}};
        if (sequenced) event["id"] = ++seq;
        service.topics->deliver(topic, "chat", event.dump());
      };
      // The response begins once the text was sent, as the service begins it: one there when the
      // topic is joined is an earlier reply, which the turn leaves alone.
      const auto start = Clock::now() + std::chrono::seconds(quiet);
      std::this_thread::sleep_until(start);
      say("turn", {{"response_id", "r1"}, {"status", "running"}, {"user_id", "u1"}}, true);
      const int total = seconds * eventsPerSecond;
      std::int64_t offset = 0;
      int call = 0;
      for (int i = 0; i < total; ++i) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1000000LL / eventsPerSecond));
        if (i % 50 == 49) {
          say("tool",
              {{"call_id", "call" + std::to_string(call++)},
               {"response_id", "r1"},
               {"name", "web.search"},
               {"status", "completed"},
               {"text_offset", offset},
               {"input", {{"query", "night trains " + std::to_string(call)}}}},
              true);
        } else {
          const std::string chunk = i % 80 == 79 ? "the night train.\n\n" : "the kitchen radio, ";
          say("text", {{"response_id", "r1"}, {"offset", offset}, {"text", chunk}}, false);
          offset += std::int64_t(chunk.size());
        }
        run.sent.fetch_add(1);
      }
      say("turn", {{"response_id", "r1"}, {"status", "completed"}, {"end", "completed"}}, true);
    });
  };
  run.sent = 0;
  begin(run);
  run.producer->send(QStringLiteral("Tell me everything about this episode."));
  QTimer::singleShot(std::chrono::seconds(quiet), [&run] {
    report(run, "hosted turn running, before the first event", 0);
    begin(run);
  });
  auto* watch = new QTimer(qApp);
  QObject::connect(watch, &QTimer::timeout, [&run, watch] {
    if (run.producer->isWorking() || !run.measure) return;
    watch->deleteLater();
    if (run.feeder.joinable()) run.feeder.join();
    report(run, "hosted reply followed at 1,000 chat events a second", run.sent.load());
    QTimer::singleShot(300, [] { QCoreApplication::exit(0); });
  });
  watch->start(50);
}

// The thread from its top to its foot, a fast flick's distance every frame.
void scroll(Run& run) {
  run.list->setProperty("pinned", false);
  QMetaObject::invokeMethod(run.list, "positionViewAtBeginning");
  QTimer::singleShot(1000, [&run] {
    begin(run);
    auto* step = new QMetaObject::Connection;
    *step = QObject::connect(run.window, &QQuickWindow::frameSwapped, run.list, [&run, step] {
      if (run.list->property("atYEnd").toBool()) {
        QObject::disconnect(*step);
        delete step;
        report(run, "5,000-item thread scrolled top to bottom", 0);
        QTimer::singleShot(300, [] { QCoreApplication::exit(0); });
        return;
      }
      run.list->setProperty("contentY", run.list->property("contentY").toDouble() + 120);
      run.window->update();
    }, Qt::QueuedConnection);
    run.window->update();
  });
}

// Leaves out of the window what a floor measurement names: "glass", "spinner", "pulse", "panel".
bool leaveOut(QQuickItem* root, const std::string& without) {
  auto hide = [root](const char* name) {
    QQuickItem* item = named(root, QString::fromLatin1(name));
    if (item) item->setVisible(false);
    return item != nullptr;
  };
  bool found = true;
  std::size_t from = 0;
  while (from <= without.size()) {
    const std::size_t comma = std::min(without.find(',', from), without.size());
    const std::string part = without.substr(from, comma - from);
    if (part == "glass")
      found = hide("glassPass") && found;
    else if (part == "spinner")
      found = hide("spinner") && found;
    else if (part == "pulse") {
      QQuickItem* mark = named(root, QStringLiteral("producerMark"));
      if (mark) mark->setProperty("active", false);
      found = mark && found;
    } else if (part == "panel")
      found = hide("producerArea") && found;
    else
      found = false;
    from = comma + 1;
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "stream";
  std::string without;
  if (argc > 1 && std::string(argv[argc - 1]).starts_with("without=")) {
    without = std::string(argv[argc - 1]).substr(8);
    --argc;
  }
  if (mode != "stream" && mode != "scroll" && mode != "long-stream" && mode != "hosted") {
    std::fprintf(stderr, "usage: %s stream|scroll|long-stream|hosted [SECONDS] [without=glass,spinner,pulse,panel]\n",
                 argv[0]);
    return 2;
  }
  const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : mode == "stream" || mode == "hosted" ? 30 : 10;
  std::string pattern = (std::filesystem::temp_directory_path() / "producer-panel-bench-XXXXXX").string();
  const std::filesystem::path folder = ::mkdtemp(pattern.data());
  // Settings of the bench's own. The monitor watches the loop's every waking and sleeping, which
  // Qt's own event dispatcher reports for each pass (the GLib one does not).
  qputenv("XDG_CONFIG_HOME", (folder / "config").string().c_str());
  qputenv("QT_NO_GLIB", "1");
  QGuiApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("producer-panel-bench"));

  Agents agents(QString::fromStdString((folder / "Producer").string()), std::nullopt);
  ProducerData producer(&agents, nullptr, nullptr, nullptr, QString::fromStdString((folder / "Producer").string()),
                        nullptr);
  std::optional<Hosted> service;
  if (mode == "hosted") {
    service.emplace();
    if (!service->client) {
      std::printf("the hosted service could not be started: %s\n", service->problem.c_str());
      return 1;
    }
    producer.setHostedClient([client = service->client] { return client; });
    producer.setBrain([] { return Brain::hosted; });
  } else {
    producer.setBrain([] { return Brain::claudeCode; });
  }
  producer.load(QStringLiteral("studio"));
  if (mode != "stream") fill(producer);
  ProducerViews::install(&producer);

  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  Icons::install(&engine);
  // The panel at its width along the right of a studio-sized window, as the page frame holds it.
  engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.Navigation
Window {
    width: 1512; height: 982; visible: true
    color: Theme.colors.bg
    ProducerArea { anchors { top: parent.top; bottom: parent.bottom; right: parent.right; margins: 8 } width: 340 }
})");
  if (engine.rootObjects().isEmpty()) {
    std::puts("the panel could not be made");
    return 1;
  }
  Run run;
  run.producer = &producer;
  run.window = qobject_cast<QQuickWindow*>(engine.rootObjects().front());
  const auto clocks = Measure::Clocks::system();
  QObject::connect(run.window, &QQuickWindow::frameSwapped, run.window, [&run, clocks] {
    if (!run.measure) return;
    const double now = clocks.now();
    run.swaps.push_back(now);
    run.measure->frame({now, now + 1.0 / 60});
  }, Qt::QueuedConnection);
  QTimer::singleShot(2000, [&] {
    run.list = named(run.window->contentItem(), QStringLiteral("producerThread"));
    if (!run.list) {
      std::puts("the panel shows no thread");
      QCoreApplication::exit(1);
      return;
    }
    if (!without.empty() && !leaveOut(run.window->contentItem(), without)) {
      std::printf("the window has no %s to leave out\n", without.c_str());
      QCoreApplication::exit(1);
      return;
    }
    if (mode == "scroll")
      scroll(run);
    else if (mode == "hosted")
      hosted(run, *service, seconds);
    else
      stream(run, seconds, mode == "stream" ? "reply streamed into an empty thread"
                                            : "reply streamed at the foot of a 5,000-item thread");
  });
  const int status = QGuiApplication::exec();
  if (run.feeder.joinable()) run.feeder.join();
  std::filesystem::remove_all(folder);
  return status;
}
