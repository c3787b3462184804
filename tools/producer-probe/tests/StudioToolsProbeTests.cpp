// "producer-probe tools" on a fixture package, driven by the real MCP client.
#include "StudioToolsFixture.hpp"

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTest>
#include <nlohmann/json.hpp>

using namespace Corvane;
using namespace Corvane::testing;
using Json = nlohmann::json;

namespace {

// Runs the built probe as a child process and talks to it through a Node script that uses the MCP
// SDK, so the tests cover the command line, the server and the tools together. SetUp prepares the
// client's folder and a package; start() then launches the probe and keeps its address and token,
// which client() hands to the script. Changes are checked twice, in the tools' answers and in
// episode.json, which document() polls. The client folder is shared between tests, while the
// package and the probe belong to one test.
class ProbeTools : public ::testing::Test {
 protected:
  void SetUp() override {
    node = QStandardPaths::findExecutable("node");
    const QString npm = QStandardPaths::findExecutable("npm");
    if (node.isEmpty() || npm.isEmpty()) GTEST_SKIP() << "node or npm is not installed";
    // The client's packages go into a scratch folder of the build, never into the sources. The
    // suite's tests run side by side: one of them at a time brings the folder up to date, and a
    // file is replaced whole, so a client already running never finds it missing.
    QDir().mkpath(scratch);
    QLockFile lock(scratch + "/.lock");
    // Zero means the lock never goes stale by age. The install below may hold it for up to five
    // minutes, and another test must not take it over meanwhile.
    lock.setStaleLockTime(0);
    ASSERT_TRUE(lock.lock());
    for (const auto& [from, name] : {std::pair{QStringLiteral(MCP_CLIENT_DIR), "package.json"},
                                     std::pair{QStringLiteral(MCP_CLIENT_DIR), "package-lock.json"},
                                     std::pair{QStringLiteral(PROBE_TEST_DATA), "studio-tools.mjs"}}) {
      QFile source(from + "/" + name);
      ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << name;
      const QByteArray bytes = source.readAll();
      QFile current(scratch + "/" + name);
      // An identical file is left untouched; a missing one fails to open and falls through to the
      // copy.
      if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes) continue;
      QSaveFile copy(scratch + "/" + name);
      ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size() && copy.commit()) << name;
    }
    // The installed folder is shared, so the install runs only when the SDK is not there yet. Its
    // success is judged by the folder appearing, and without it the test is skipped rather than
    // failed, since that may only mean there is no network.
    if (!QFile::exists(scratch + "/node_modules/@modelcontextprotocol/sdk")) {
      QProcess install;
      install.setWorkingDirectory(scratch);
      install.start(npm, {"ci", "--no-audit", "--no-fund", "--silent"});
      install.waitForFinished(300000);
      if (!QFile::exists(scratch + "/node_modules/@modelcontextprotocol/sdk"))
        GTEST_SKIP() << "@modelcontextprotocol/sdk could not be installed (npm registry unreachable?)";
    }
    // Held until the install is done, so the tests that wait find a complete folder. On the early
    // returns above, the lock's destructor releases it.
    lock.unlock();
    // A package on the disk, its transcripts written as the model writes them.
    const auto made = VezuveVor::EpisodePackage::create(dir.filePath("Dreams.corvane").toStdString(), fixtureEpisode());
    ASSERT_TRUE(made);
    for (const auto& [source, transcript] : fixtureTranscripts()) ASSERT_TRUE(made->write(transcript, source));
    package = *made;
  }
  void TearDown() override {
    // Reached with the probe still running when a test fails early or does not stop it itself.
    // Closing its input is the probe's normal way to end, which lets it finish its saves; it is
    // killed only after ten seconds without ending.
    if (probe.state() != QProcess::NotRunning) {
      probe.closeWriteChannel();
      if (!probe.waitForFinished(10000)) probe.kill();
    }
  }

  // Starts the probe and reads its "PORT PATH TOKEN" line.
  void start(const QStringList& arguments) {
    // The probe's error output goes to the test's own, so its messages show up in the test log.
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(PROBE), QStringList{"tools"} + arguments);
    ASSERT_TRUE(probe.waitForStarted());
    while (!probe.canReadLine()) ASSERT_TRUE(probe.waitForReadyRead(20000)) << probe.readAllStandardError().toStdString();
    // This takes the first line out of the probe's output, so what is read later holds only the
    // "change" lines.
    const QStringList served = QString::fromUtf8(probe.readLine()).trimmed().split(u' ');
    ASSERT_EQ(served.size(), 3);
    url = QStringLiteral("http://127.0.0.1:%1%2").arg(served[0], served[1]);
    token = served[2];
  }

  // Runs the script once with a list of [tool, arguments] pairs. Each call is a new client
  // process, while the probe goes on, so state such as the undo history carries over from one call
  // to the next.
  Json client(const Json& calls) {
    QProcess run;
    run.setWorkingDirectory(scratch);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MCP_URL", url);
    environment.insert("MCP_TOKEN", token);
    run.setProcessEnvironment(environment);
    run.start(node, {"studio-tools.mjs", QString::fromStdString(calls.dump())});
    EXPECT_TRUE(run.waitForFinished(60000));
    const QByteArray out = run.readAllStandardOutput();
    EXPECT_EQ(run.exitCode(), 0) << out.toStdString() << run.readAllStandardError().toStdString();
    // Output that is not JSON gives a discarded value instead of an exception; the tests notice it
    // with is_object().
    return Json::parse(out.toStdString(), nullptr, false);
  }

  // episode.json once the probe's save of it has landed (the answer comes before the save).
  Json document(const std::function<bool(const Json&)>& until) {
    Json read;
    // Polls up to 100 times, 50 ms apart, so for about five seconds. When the condition is never
    // met, the last document read is returned and the caller's own checks report the difference.
    for (int i = 0; i < 100; ++i) {
      QFile file(QString::fromStdString((package.url / "episode.json").string()));
      if (file.open(QIODevice::ReadOnly)) read = Json::parse(file.readAll().toStdString(), nullptr, false);
      if (until(read)) break;
      QTest::qWait(50);
    }
    return read;
  }

  static std::string text(const Json& result) { return result["content"][0]["text"].get<std::string>(); }

  // Ends the probe, as the panel ends a turn.
  void stop() {
    // The end of input is what makes the probe leave its event loop and write out its saves.
    probe.closeWriteChannel();
    ASSERT_TRUE(probe.waitForFinished(10000));
    // Drops the "change" lines left over, because a following start() on the same process object
    // must find the address as its first line.
    probe.readAllStandardOutput();
  }

  // A listing written down by hand in tests/catalogue, each tool as the client reads it.
  static Json golden(const char* name) {
    QFile file(QStringLiteral(PROBE_TEST_DATA "/catalogue/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return Json::parse(file.readAll().toStdString(), nullptr, false);
  }

  QString scratch = QStringLiteral(PROBE_SCRATCH "/studio-tools-client");
  QString node, url, token;
  // A folder for each test, removed with the fixture; it also serves as the studio folder, since
  // the probe takes the package's parent as its library.
  QTemporaryDir dir;
  VezuveVor::EpisodePackage package;
  // Declared last, so it is destroyed first, before the temporary folder it works in is removed.
  QProcess probe;
};

}  // namespace

TEST_F(ProbeTools, ARealClientListsCallsAndUndoes) {
  start({QString::fromStdString(package.url.string())});
  // Two calls that work and three that must be refused: a title of the wrong type, times that are
  // no times, and a tool that is offered only when no episode is open.
  const Json seen = client(Json::array({
      Json::array({"remove_marks", {{"kinds", {"filler"}}}}),
      Json::array({"rename_episode", {{"title", "Night talk"}}}),
      Json::array({"rename_episode", {{"title", 5}}}),
      Json::array({"cut_range", {{"from", 1e300}, {"to", "99999999999999999:00"}}}),
      Json::array({"list_episodes", Json::object()}),
  }));
  ASSERT_TRUE(seen.is_object());
  EXPECT_EQ(std::ranges::find(seen["tools"], Json("reference_cover")), seen["tools"].end());
  // The comparison covers the order as well as the names, so a tool added or moved in the
  // catalogue has to be changed here too.
  EXPECT_EQ(seen["tools"], (Json{"episode_overview", "read_transcript", "find_text", "list_marks", "remove_marks",
                                 "cut_range", "set_studio_sound", "set_processor", "set_loudness_target",
                                 "tune_studio_sound", "measure_loudness", "rename_episode", "undo_last_change",
                                 "read_research", "read_note", "read_plan", "write_plan", "set_research",
                                 "read_voice", "write_script", "package_overview", "write_package", "make_covers",
                                 "propose_clips", "list_clips", "set_clip", "read_scene", "write_scene", "set_release",
                                 "brand_kit", "set_brand_look", "add_names", "remove_names", "offer_ideas"}));
  // There is one entry per tool, null when the script found no problem with its schema.
  for (const Json& problem : seen["schemas"]) EXPECT_TRUE(problem.is_null()) << problem;
  const Json& calls = seen["calls"];
  EXPECT_EQ(text(calls[0]), "Took out 2 fillers, 0.8 s in all, as one undo step.");
  EXPECT_EQ(calls[0]["isError"], false);
  EXPECT_EQ(text(calls[1]), "The episode is now called “Night talk”.");
  EXPECT_EQ(text(calls[2]), "title is needed.");
  EXPECT_EQ(calls[2]["isError"], true);
  // Both times are bad, but the answer names only the first argument.
  EXPECT_EQ(text(calls[3]), "from is a time like 12:40 or 1:02:03.");
  EXPECT_EQ(text(calls[4]), "There is no tool called list_episodes.");

  // The rename is the last change that succeeded, so once the new title is on the disk the earlier
  // cuts are there as well.
  Json saved = document([](const Json& d) { return d.value("title", "") == "Night talk"; });
  EXPECT_EQ(saved["title"], "Night talk");
  EXPECT_EQ(saved["cuts"].size(), 2u);

  // A second client process takes back a change made through the first one, which shows that the
  // undo steps are kept by the probe and not by the connection.
  const Json undone = client(Json::array({
      Json::array({"undo_last_change", Json::object()}),
      Json::array({"propose_clips", {{"clips", Json::array({{{"from", "0:05"}, {"to", "0:10"}, {"title", "Dreams"}, {"score", 90}}})}}}),
      Json::array({"set_clip", {{"clip", 2}}}),
  }));
  EXPECT_EQ(text(undone["calls"][0]), "Took back the last change (rename).");
  EXPECT_EQ(text(undone["calls"][1]), "Offered 1 clips as one undo step, the best three picked to render.");
  // One clip was offered just before, so the valid range is 1 to 1 and clip 2 lies outside it.
  EXPECT_EQ(text(undone["calls"][2]), "clip is a number from list_clips, 1 to 1.");
  EXPECT_EQ(undone["calls"][2]["isError"], true);
  // Both conditions are needed: the old title returns with the undo, while the clip comes from a
  // later call and may be saved after it.
  saved = document([](const Json& d) { return d.value("title", "") == "Dreams" && d.contains("moments") && !d["moments"].empty(); });
  EXPECT_EQ(saved["title"], "Dreams");
  // The undo took back the rename alone; the cuts of the earlier step stay.
  EXPECT_EQ(saved["cuts"].size(), 2u);
  ASSERT_EQ(saved["moments"].size(), 1u);
  EXPECT_EQ(saved["moments"][0]["title"], "Dreams");

  // Each change was reported once, with its own step.
  probe.closeWriteChannel();
  ASSERT_TRUE(probe.waitForFinished(10000));
  EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(probe.exitCode(), 0);
  const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().split(u'\n');
  // Marks, rename and clips make three. The refused calls and the undo print no "change" line.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("change marks ")));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("change renamed ")));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("change clips ")));
  // The prefixes are 13 and 15 characters long ("change marks " and "change renamed "), so what is
  // compared is the step alone.
  EXPECT_NE(lines[0].mid(13), lines[1].mid(15));
}

TEST_F(ProbeTools, WithNoEpisodeOnlyTheLibraryIsOffered) {
  // The folder given is the one SetUp put the package in, so the library has one episode to list.
  start({QStringLiteral("--library"), dir.path(), QStringLiteral("--brain"), QStringLiteral("builtIn")});
  const Json seen = client(Json::array({Json::array({"list_episodes", Json::object()}),
                                        Json::array({"read_transcript", Json::object()})}));
  EXPECT_EQ(seen["tools"],
            (Json{"list_episodes", "brand_kit", "set_brand_look", "add_names", "remove_names", "offer_ideas"}));
  EXPECT_EQ(text(seen["calls"][0]), "Dreams · made Nov 20, 2025 · 0:20");
  // A tool that is not offered can still be called by name, and the answer says which ones work
  // instead.
  EXPECT_EQ(text(seen["calls"][1]),
            "No episode is open: only list_episodes, offer_ideas and the brand kit's tools work.");
}

TEST_F(ProbeTools, TheReferenceCoverArrivesAsTextAndPicture) {
  QImage cover(1200, 1200, QImage::Format_RGB32);
  cover.fill(QColor(200, 30, 30));
  const QString file = dir.filePath("reference.jpg");
  ASSERT_TRUE(cover.save(file, "JPEG", 90));
  start({QString::fromStdString(package.url.string()), QStringLiteral("--reference"), file});
  const Json seen = client(Json::array({Json::array({"reference_cover", Json::object()})}));
  ASSERT_TRUE(seen.is_object());
  // The tool is listed here because --reference was given; the first test checks that it is absent
  // without it.
  EXPECT_NE(std::ranges::find(seen["tools"], Json("reference_cover")), seen["tools"].end());
  const Json& content = seen["calls"][0]["content"];
  // The answer has two parts, in this order: the measurements as text, then the picture.
  ASSERT_EQ(content.size(), 2u);
  EXPECT_EQ(content[0]["text"],
            "Measured here: a mid-toned ground (lightness 26%), a strong red, little standing out of it, lots of space.");
  EXPECT_EQ(content[1]["type"], "image");
  EXPECT_EQ(content[1]["mimeType"], "image/jpeg");
  const QByteArray picture = QByteArray::fromBase64(QByteArray::fromStdString(content[1]["data"].get<std::string>()));
  // FF D8 is the marker every JPEG file starts with, so this checks that the decoded bytes are
  // what the MIME type says.
  EXPECT_TRUE(picture.startsWith("\xff\xd8"));
}

TEST_F(ProbeTools, TheWholeCatalogueAsTheClientReadsIt) {
  QImage cover(64, 64, QImage::Format_RGB32);
  cover.fill(QColor(20, 40, 200));
  const QString file = dir.filePath("reference.png");
  ASSERT_TRUE(cover.save(file, "PNG"));
  const QString episode = QString::fromStdString(package.url.string());
  struct Listing {
    QStringList arguments;
    std::size_t tools;
    Json expected;
  };
  const Json withReference = golden("claude-code-with-reference.json");
  // Only the listing with the reference is kept as a file; the one without is derived from it, so
  // the two cannot drift apart.
  Json claudeCode = withReference;
  // The same listing without reference_cover.
  if (claudeCode.is_array())
    if (const auto cover = std::ranges::find_if(claudeCode, [](const Json& t) { return t.value("name", "") == "reference_cover"; });
        cover != claudeCode.end())
      claudeCode.erase(cover);
  // Given an episode, claudeCode gets 34 tools and codex with a reference 35, the one more being
  // reference_cover. Both are checked against the same written listing, so a difference between
  // those two brains would fail here.
  const Listing listings[] = {
      {{"--library", dir.path(), "--brain", "claudeCode"}, 6, golden("studio-wide.json")},
      {{episode, "--brain", "builtIn"}, 32, golden("built-in.json")},
      {{episode, "--brain", "claudeCode"}, 34, claudeCode},
      {{episode, "--brain", "codex", "--reference", file}, 35, withReference},
  };
  for (const Listing& listing : listings) {
    SCOPED_TRACE(listing.arguments.join(u' ').toStdString());
    start(listing.arguments);
    // No tool is called; the script's listing alone is wanted.
    const Json seen = client(Json::array());
    ASSERT_TRUE(seen.is_object());
    EXPECT_EQ(seen["tools"].size(), listing.tools);
    EXPECT_EQ(seen["schemas"].size(), listing.tools);
    for (const Json& problem : seen["schemas"]) EXPECT_TRUE(problem.is_null()) << problem;
    EXPECT_EQ(seen["listing"], listing.expected) << seen["listing"].dump(2);
    // The next round starts the same process object again, so the probe has to be finished by
    // then.
    stop();
  }
}

TEST_F(ProbeTools, TheSceneAndVoiceToolsAnswerTheRealClient) {
  // An earlier episode of the studio, with the same words, for read_voice to hear.
  VezuveVor::Episode before = fixtureEpisode();
  // The copy needs an id and title of its own to count as another episode beside the fixture's.
  before.id = VezuveVor::EntityID{"e_earlier"};
  before.title = "Last week";
  before.created = 1763000000;
  // Created in the same folder as the package under test, because that folder becomes the probe's
  // library, where read_voice finds it.
  const auto earlier = VezuveVor::EpisodePackage::create(dir.filePath("Earlier.corvane").toStdString(), before);
  ASSERT_TRUE(earlier);
  for (const auto& [source, transcript] : fixtureTranscripts()) ASSERT_TRUE(earlier->write(transcript, source));
  start({QString::fromStdString(package.url.string())});
  const Json seen = client(Json::array({
      Json::array({"write_scene", {{"lines", Json::array({{{"beat", "Hook"}, {"text", "Why do we dream?"}},
                                                          {{"beat", "The ask"}, {"text", "Listen to Dreams."}}})}}}),
      Json::array({"read_scene", Json::object()}),
      Json::array({"read_voice", Json::object()}),
      Json::array({"write_script", {{"scripts", Json::array({{{"part", 1}, {"script", "Hello."}}})}}}),
  }));
  ASSERT_TRUE(seen.is_object());
  const Json& calls = seen["calls"];
  EXPECT_EQ(text(calls[0]), "Wrote the scene video's 2 lines, about 3 s read aloud, as one undo step.");
  // Reading back in the same run shows the lines just written, numbered from 1, each with its beat
  // before the text.
  EXPECT_EQ(text(calls[1]), "1. Hook: Why do we dream?\n2. The ask: Listen to Dreams.\n\nNot recorded yet: about 2.8 s read aloud.");
  // Only the earlier episode is quoted; the open one has the same words but does not appear under
  // its own title.
  EXPECT_EQ(text(calls[2]),
            "From the show's last 1 episodes:\n\n\u201cLast week\u201d\n[0:00] Ann: Hello um welcome to the show.\n"
            "[0:05] Ann: Today uh we talk about dreams. cough Dreams are strange.\n[0:12] Voice 2: I agree.\n"
            "[0:14] Voice 2: Me too.");
  // write_script needs parts to attach to, and no plan has been written in this test, so the call
  // is refused.
  EXPECT_EQ(text(calls[3]), "The plan has no parts yet: write it with write_plan first.");
  EXPECT_EQ(calls[3]["isError"], true);
  // write_scene is the one change made here, so the scene's presence shows that its save has
  // landed.
  const Json saved = document([](const Json& d) { return d.contains("scene"); });
  ASSERT_TRUE(saved.contains("scene"));
  EXPECT_EQ(saved["scene"]["lines"].size(), 2u);
  stop();
}
