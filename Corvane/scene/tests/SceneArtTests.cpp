// The drawn-art job against the scripted test backend (HTTPS on 127.0.0.1), its files served by a
// plain HTTP file service on 127.0.0.1, its waits on a clock whose time runs at once.
#include "ScenePackage.hpp"
#include "ScriptedArt.hpp"

#include "EventRecorder.hpp"
#include "Events.hpp"
#include "support/SignInParts.hpp"
#include "SceneTexts.hpp"
#include "Transfer.hpp"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace SceneTest;
using namespace Qt::StringLiterals;
using nlohmann::json;
using Tandry::Testing::TestBackend;
using ArtKind = SceneData::ArtState::Kind;

namespace {

// Runs the art job from the question to its result against scripted answers. A test calls open()
// for a stage and a model, put() for the pictures to be fetched, backend.answer() for the replies
// in their order, and generate() to ask, confirm and wait. What happened is then read from the
// scene, the recorded events and the requests the backend got.
class Drawing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    files = new QProcess;
    // One service process serves the whole suite. The first line it prints is its port; without
    // that line in 30 s the port stays 0 and SetUp() skips the tests.
    files->start(u"python3"_s, {QStringLiteral(CORVANE_FILE_SERVICE)});
    if (files->waitForReadyRead(30000)) port = files->readLine().trimmed().toInt();
  }
  static void TearDownTestSuite() {
    files->kill();
    files->waitForFinished();
    delete files;
  }
  void SetUp() override {
    if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
    if (!port) GTEST_SKIP() << "the file service did not start";
    std::string problem;
    made = scriptedArt(backend, &problem);
    ASSERT_TRUE(made) << problem;
    // The pictures come over plain HTTP from this machine. TearDown() takes the permission back,
    // so it doesn't reach tests of other fixtures.
    Transfer::allowLoopbackHttp(true);
    // The recorder is shared, so events of an earlier test would otherwise be counted by count()
    // and found by reason().
    Events::recorder().clear();
  }
  void TearDown() override { Transfer::allowLoopbackHttp(false); }

  void open(std::optional<SceneVideo> scene, std::string title = "Talk") {
    // The old model goes before the stage it was made from is replaced.
    data.reset();
    stage = std::make_unique<Stage>(std::move(scene), true, u"We start with the news."_s, std::move(title));
    data = stage->model();
    // A copy, so that each opened model gets the test's clock while the service made in SetUp()
    // stays as it was.
    auto service = *made;
    // A wait sets the time to its end and returns without sleeping, so a job that would be polled
    // for minutes ends in moments. It is counted in waits and answers false once a stop was asked
    // for.
    service.clock = {[this] { return now; },
                     [this](std::chrono::steady_clock::time_point until, std::stop_token stop) -> QCoro::Task<bool> {
                       now = until;
                       ++waits;
                       co_return !stop.stop_requested();
                     }};
    data->setArt(std::move(service));
  }
  static QString at(const QString& path) { return u"http://127.0.0.1:%1%2"_s.arg(port).arg(path); }
  // Keeps a body under a name of the file service; its address.
  static QString put(const QString& name, const QByteArray& body) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(at(u"/put/"_s + name)));
    QNetworkReply* reply = network.put(request, body);
    // The address may be handed out just when the body is stored, so this waits up to 10 s for the
    // reply.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
    reply->deleteLater();
    return at(u"/files/"_s + name);
  }
  // One plain colour fills the picture, so a single pixel tells later which of the pictures it is.
  static QByteArray png(QColor colour) {
    QImage image(64, 96, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }
  static json start(const json& body, const char* route = "/media/scenes/stills") {
    return Tandry::Testing::answer(200, body, route);
  }
  static json job(const json& body, int status = 200, bool sticky = false) {
    json made = Tandry::Testing::answer(status, body, "/media/jobs/j7", "GET");
    // A sticky answer is given again for further requests; the tests of a job that keeps running
    // rely on it, as they script a single running state for many polls.
    if (sticky) made["sticky"] = true;
    return made;
  }
  static json state(const std::string& state, const json& items = json::array(), std::optional<std::string> failure = {}) {
    json made = {{"id", "j7"}, {"kind", "scene_stills"}, {"state", state}, {"items", items}};
    // Left out altogether when not given, which is how the case of a failure without a reason is
    // made.
    if (failure) made["failure"] = *failure;
    return made;
  }
  // The index, not the place in the list, says which line the item belongs to.
  static json item(const QString& url, const std::string& type, double index) {
    return {{"url", url.toStdString()}, {"contentType", type}, {"index", index}, {"path", "p"}};
  }
  // Asks, confirms and runs a job to its end.
  void generate(bool motion) {
    motion ? data->askMotion() : data->askStills();
    // A failed ASSERT leaves this helper but not the test that called it, so tests look at the
    // state again afterwards.
    ASSERT_EQ(data->artState().kind, motion ? ArtKind::confirmMotion : ArtKind::confirmStills);
    data->generate(u"paper"_s);
    EXPECT_EQ(data->artState().kind, ArtKind::generating);
    EXPECT_EQ(data->artState().motion, motion);
    // These 30 s are real time, unlike the waits of the job's own clock.
    ASSERT_TRUE(QTest::qWaitFor([this] { return data->artState().kind != ArtKind::generating; }, 30000));
  }
  QString reason(const QString& name) const {
    for (const auto& event : Events::recorder().events())
      if (event.name == name) return event.properties.value(u"reason"_s).toString();
    // Differs from an empty text, so a missing event can be told from an event without a reason.
    return u"(none)"_s;
  }
  int count(const QString& name) const {
    int found = 0;
    for (const auto& event : Events::recorder().events()) found += event.name == name;
    return found;
  }
  std::vector<json> sent(const std::string& path) {
    std::vector<json> bodies;
    for (const auto& request : backend.requests())
      if (request.value("target", "") == path) {
        const std::string body = TestBackend::body(request);
        // A request without a body becomes a null value instead of being dropped, so the polls,
        // which send none, can be counted too.
        bodies.push_back(body.empty() ? json() : json::parse(body));
      }
    return bodies;
  }

  // Members are destroyed from the last to the first: the model goes before its stage, and the
  // backend goes after both.
  TestBackend backend;
  std::optional<SceneArt> made;
  std::unique_ptr<Stage> stage;
  std::unique_ptr<SceneData> data;
  std::chrono::steady_clock::time_point now{};
  int waits = 0;
  static inline QProcess* files = nullptr;
  static inline int port = 0;
};

// Four lines of three words make 12 words, the number behind the 10 s that the motion test
// expects.
SceneVideo fourLines() {
  return script({line("Hook", "one two three"), line("Beat 2", "four five six"), line("Beat 3", "seven eight nine"),
                 line("Closing", "ten eleven twelve")});
}

}  // namespace

TEST_F(Drawing, StillsLandInLineOrderAsOneStepAndFollowTheReading) {
  open(fourLines());
  const QString red = put(u"red"_s, png(Qt::red)), junk = put(u"junk"_s, QByteArray("not a picture")),
                blue = put(u"blue"_s, png(Qt::blue));
  // The items come in the order 2, 0, 1, 3, with one that is no picture and one that answers 404,
  // so both the sorting and the skipping show in the result.
  backend.answer(json::array({start({{"ok", true}, {"jobId", "j7"}}), job(state("queued")), job(state("running")),
                              job(state("done", {item(blue, "image/png", 2), item(red, "image/png", 0),
                                                 item(junk, "image/webp", 1), item(at(u"/status/404"_s), "image/png", 3)}))}));
  const auto before = stage->open->history().undoStep();
  generate(false);
  EXPECT_EQ(data->artState().kind, ArtKind::idle);
  EXPECT_EQ(sent("/media/scenes/stills"),
            (std::vector<json>{{{"lines", json::array({{{"beat", "Hook"}, {"text", "one two three"}},
                                                       {{"beat", "Beat 2"}, {"text", "four five six"}},
                                                       {{"beat", "Beat 3"}, {"text", "seven eight nine"}},
                                                       {{"beat", "Closing"}, {"text", "ten eleven twelve"}}})},
                                {"palette", "paper"},
                                {"title", "Talk"}}}));
  EXPECT_EQ(sent("/media/jobs/j7").size(), 3u);
  // The first poll comes without a wait: three polls for queued, running and done leave two waits
  // between them.
  EXPECT_EQ(waits, 2);
  const auto& scene = *stage->scene();
  // A name is made of the job id, the item's index and the ending of its content type. Index 1
  // keeps its place although its bytes are no webp, since the type alone decides here.
  EXPECT_EQ(scene.sceneArt, (std::vector<std::string>{"media/scene-j7-0.png", "media/scene-j7-1.webp", "media/scene-j7-2.png"}))
      << "the item that failed is skipped";
  EXPECT_EQ(scene.sceneMotion, false);
  EXPECT_EQ(scene.behind, VezuveVor::Moment::Behind::scenes);
  EXPECT_EQ(stage->undoName(), u"Undo Scene Video"_s);
  EXPECT_EQ(count(u"scene_art_started"_s), 1);
  EXPECT_EQ(count(u"scene_art_finished"_s), 1);
  EXPECT_EQ(data->artTag(), u"3 scenes ready"_s);

  // The pictures decode but for the one that is no picture, which stays in the list.
  const auto images = data->artImages();
  // Three names but two pictures: the list in the scene and the decoded images needn't have the
  // same length.
  ASSERT_EQ(images.size(), 2u) << "a file that does not decode as its kind is left out";
  EXPECT_EQ(images[0].pixelColor(3, 3), QColor(Qt::red));
  EXPECT_EQ(data->currentArt()->pixelColor(3, 3), QColor(Qt::red)) << "not playing: the first";

  stage->open->undo();
  // One undo leads back to the step from before the job, so the pictures and the choice of what
  // stands behind were stored together.
  EXPECT_EQ(stage->open->history().undoStep(), before);
  EXPECT_FALSE(stage->scene()->sceneArt);
  EXPECT_TRUE(fs::exists(stage->package.media() / "scene-j7-0.png")) << "the files stay with the package";
}

TEST_F(Drawing, MotionAsksForTheSecondsAndShowsFirstFrames) {
  // No voice and 12 words: at least 10 s.
  open(fourLines(), " ");
  const fs::path movie = stage->root / "motion.mp4";
  // A clip of one second in plain blue, made on the spot, gives a first frame whose colour is
  // known.
  ASSERT_TRUE(ClipTest::run(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"color=c=blue:s=96x160:d=1"_s,
                                          u"-pix_fmt"_s, u"yuv420p"_s, QString::fromStdString(movie.string())}));
  QFile file(QString::fromStdString(movie.string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString clip = put(u"motion"_s, file.readAll());
  backend.answer(json::array({start({{"ok", true}, {"jobId", "j7"}}, "/media/scenes/motion"),
                              job(state("done", json::array({item(clip, "video/mp4", 0)})))}));
  generate(true);
  ASSERT_EQ(data->artState().kind, ArtKind::idle) << data->artState().message.toStdString() << " "
                                                  << reason(u"scene_art_failed"_s).toStdString();
  const auto bodies = sent("/media/scenes/motion");
  ASSERT_EQ(bodies.size(), 1u);
  // Twelve words alone would ask for less, so this is the lower limit.
  EXPECT_EQ(bodies[0]["seconds"], 10);
  EXPECT_EQ(bodies[0]["title"], "Untitled episode") << "a blank title";
  EXPECT_EQ(bodies[0]["scenes"][0], (json{{"beat", "Hook"}, {"text", "one two three"}})) << "no imagePath, no style";
  EXPECT_FALSE(bodies[0].contains("style"));
  EXPECT_EQ(stage->scene()->sceneArt, std::vector<std::string>{"media/scene-j7-0.mp4"});
  EXPECT_EQ(stage->scene()->sceneMotion, true);
  EXPECT_EQ(data->artTag(), u"1 scenes with motion"_s);
  const auto images = data->artImages();
  ASSERT_EQ(images.size(), 1u) << "the motion item shows by its first frame";
  const QColor first = images[0].pixelColor(images[0].width() / 2, images[0].height() / 2);
  // Video coding shifts colours a little, so the frame is checked against ranges and not against
  // exact blue.
  EXPECT_LT(first.red(), 40);
  EXPECT_GT(first.blue(), 200);

  // A voice of 25.5 s asks for 26 s.
  auto scene = *stage->scene();
  scene.voice = SceneVideo::Voice{stage->voice, {}};
  // At 48000 frames a second this is 25.5 s, and a part of a second is rounded up to a whole one.
  scene.voice->source.frames = 1224000;
  stage->setScene(scene);
  backend.command({{"cmd", "reset"}});
  // A refused start is enough here: the request with its seconds has been sent by then, and no job
  // needs to run.
  backend.answer(json::array({start({{"ok", false}}, "/media/scenes/motion")}));
  generate(true);
  EXPECT_EQ(sent("/media/scenes/motion").back()["seconds"], 26);
}

TEST_F(Drawing, EveryWayAJobEndsWithoutPictures) {
  // The message is what the person reads, the reason what the event carries. They are apart
  // because several reasons share one message.
  struct Case {
    const char* what;
    json answers;
    QString message;
    QString reason;
  };
  // The rows follow the job's path: the start, the polling, the final state, then the download. A
  // refusal that is no text falls back to "refused", and a job id like "../j7" is turned down
  // because the id becomes part of file names.
  const Case cases[] = {
      {"no job id", json::array({start({{"ok", true}})}), SceneTexts::artRefused, u"refused"_s},
      {"refused", json::array({start({{"ok", false}})}), SceneTexts::artRefused, u"refused"_s},
      {"refused with its reason", json::array({start({{"ok", false}, {"refusal", "quota_exceeded"}})}),
       SceneTexts::artRefused, u"quota_exceeded"_s},
      {"refused with a reason that is no text", json::array({start({{"ok", false}, {"refusal", 7}})}),
       SceneTexts::artRefused, u"refused"_s},
      {"a job id that names no file", json::array({start({{"ok", true}, {"jobId", "../j7"}})}), SceneTexts::artRefused,
       u"refused"_s},
      {"start fails", json::array({Tandry::Testing::answer(500, {{"error", "boom"}}, "/media/scenes/stills")}),
       SceneTexts::artNetwork, u"network"_s},
      {"polling fails", json::array({start({{"ok", true}, {"jobId", "j7"}}), job({{"error", "not_found"}}, 404)}),
       SceneTexts::artNetwork, u"network"_s},
      {"unconfigured",
       json::array({start({{"ok", true}, {"jobId", "j7"}}), job(state("failed", json::array(), "provider_unconfigured"))}),
       SceneTexts::artUnconfigured, u"provider_unconfigured"_s},
      {"done without items", json::array({start({{"ok", true}, {"jobId", "j7"}}), job(state("done"))}),
       SceneTexts::artFailed, u"failed"_s},
      {"failed without a reason", json::array({start({{"ok", true}, {"jobId", "j7"}}), job(state("failed"))}),
       SceneTexts::artFailed, u"failed"_s},
      {"never final", json::array({start({{"ok", true}, {"jobId", "j7"}}), job(state("running"), 200, true)}),
       SceneTexts::artTimeout, u"timeout"_s},
      {"every item skipped",
       json::array({start({{"ok", true}, {"jobId", "j7"}}),
                    job(state("done", {item(at(u"/status/404"_s), "image/png", 0),
                                       item(u"http://example.com/a.png"_s, "image/png", 1),
                                       item(u"file:///etc/passwd"_s, "image/png", 2)}))}),
       SceneTexts::artNotSaved, u"download"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case begins with a reset backend, no events, no counted waits and a new model, so no
    // row depends on the one before it.
    backend.command({{"cmd", "reset"}});
    Events::recorder().clear();
    waits = 0;
    open(fourLines());
    backend.answer(c.answers);
    const auto before = stage->open->history().undoStep();
    generate(false);
    EXPECT_EQ(data->artState().kind, ArtKind::failed);
    EXPECT_EQ(data->artState().message, c.message);
    EXPECT_EQ(data->note(), c.message) << "the panel's note";
    EXPECT_EQ(reason(u"scene_art_failed"_s), c.reason);
    // A failed job must add nothing to the undo history.
    EXPECT_EQ(stage->open->history().undoStep(), before);
    // The clock runs without sleeping, so the limit shows as a number of waits.
    if (c.reason == u"timeout"_s) { EXPECT_EQ(waits, 90); }
    EXPECT_TRUE(stage->files(stage->package.media()).size() <= 2u) << "only the voice's files";
    // Asking again leaves the failure.
    data->askStills();
    // Asking replaces the failure with the question, and cancelling that leads to idle, not back
    // to the failure.
    EXPECT_EQ(data->artState().kind, ArtKind::confirmStills);
    data->cancelArt();
    EXPECT_EQ(data->artState().kind, ArtKind::idle);
  }
}

TEST_F(Drawing, OneJobAtATimeNothingWithoutLinesAndAClosedModelGetsNothing) {
  open(std::nullopt);
  data->askStills();
  EXPECT_EQ(data->artState().kind, ArtKind::idle) << "no scene";
  // Called past the question, so generateArt() has to check for a scene itself.
  data->generateArt(false, u"paper"_s);
  EXPECT_EQ(data->artState().kind, ArtKind::idle);
  open(script({}));
  data->askMotion();
  EXPECT_EQ(data->artState().kind, ArtKind::idle) << "no lines";

  open(fourLines());
  // The job stays running for as long as it is polled, which keeps it busy for the attempts below.
  backend.answer(json::array({start({{"ok", true}, {"jobId", "j7"}}), job(state("running"), 200, true)}));
  data->askStills();
  data->generate(u"paper"_s);
  data->askMotion();
  EXPECT_EQ(data->artState().kind, ArtKind::generating) << "asking waits while a job runs";
  // A second job must not start, not even without the question; the missing motion request and the
  // single start event below show it.
  data->generateArt(true, u"paper"_s);
  // Three waits prove that the job is being polled before the model is taken away.
  ASSERT_TRUE(QTest::qWaitFor([this] { return waits >= 3; }, 30000));
  EXPECT_EQ(sent("/media/scenes/stills").size(), 1u);
  EXPECT_TRUE(sent("/media/scenes/motion").empty());
  EXPECT_EQ(count(u"scene_art_started"_s), 1);
  // The model goes while the job is followed: it ends quietly, without a change.
  const auto before = stage->open->history().undoStep();
  data.reset();
  const auto asked = backend.requests().size();
  QTest::qWait(100);
  // One request may have been on its way when the model went; more would mean that the polling
  // goes on without it.
  EXPECT_LE(backend.requests().size(), asked + 1);
  EXPECT_EQ(stage->open->history().undoStep(), before);
  // A job cut off by its model's end is not a failure, so no such event is recorded.
  EXPECT_EQ(reason(u"scene_art_failed"_s), u"(none)"_s);
}
