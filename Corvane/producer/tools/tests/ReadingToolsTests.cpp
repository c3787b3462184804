/*
 * Checks the tools that only read: which tools are on offer, how calls are routed or refused, and
 * the exact text given for the overview, the transcript, searches, marks, a release and a
 * reference picture. Most tests call a tool on the shared fixture episode, and some first apply an
 * edit or call remake to change the page size or the tools on offer. Answers are worked out from
 * the episode at the time of the call, so the same question is asked again after a cut, an undo
 * and a new transcript. One fixture has no episode at all, and one test builds its own long one.
 */
#include "StudioToolsFixture.hpp"

#include "Change.hpp"

using namespace Corvane;
using namespace Corvane::testing;

namespace {

class ReadingTools : public ToolsTest {};

// Derives from the plain test class because ToolsTest brings an open episode.
class NoEpisode : public ::testing::Test {
 protected:
  // The first argument is the episode; null stands for none open.
  std::shared_ptr<StudioTools> tools = StudioTools::make(nullptr, nullptr, 2500, true);
};

}  // namespace

TEST_F(NoEpisode, OffersListEpisodesAlone) {
  EXPECT_EQ(names(tools->list()).join(u' '),
            QStringLiteral("list_episodes brand_kit set_brand_look add_names remove_names offer_ideas"));
  // The call is a coroutine; waitFor keeps the event loop running until the answer is there. A
  // tool of the catalogue that needs an episode is refused with the reason, not as unknown.
  const auto answer = QCoro::waitFor(tools->call(QStringLiteral("read_transcript"), "{}"));
  EXPECT_TRUE(answer.failed);
  EXPECT_EQ(answer.text, QStringLiteral("No episode is open: only list_episodes, offer_ideas and the brand kit's tools work."));
  const auto listed = QCoro::waitFor(tools->call(QStringLiteral("list_episodes"), "{}"));
  // An empty list is an answer, not a failure.
  EXPECT_FALSE(listed.failed);
  EXPECT_EQ(listed.text, QStringLiteral("There are no episodes yet."));
}

TEST_F(ReadingTools, OffersTheEpisodeToolsInCatalogueOrder) {
  // The order counts as well as the names: the lists are compared element by element.
  QStringList expected = QStringLiteral(
      "episode_overview read_transcript find_text list_marks remove_marks cut_range set_studio_sound set_processor "
      "set_loudness_target tune_studio_sound measure_loudness rename_episode undo_last_change read_research read_note "
      "read_plan write_plan set_research read_voice write_script package_overview write_package make_covers "
      "propose_clips list_clips set_clip read_scene write_scene set_release brand_kit set_brand_look add_names "
      "remove_names offer_ideas")
                             .split(u' ');
  EXPECT_EQ(names(tools->list()), expected);
  // 600 is the page size that read_transcript names in its description. With false, the two tools
  // removed below are not offered.
  remake(600, false);
  expected.removeAll(QStringLiteral("set_research"));
  expected.removeAll(QStringLiteral("read_voice"));
  // Kept in a variable because the search below returns an iterator into it.
  const auto list = tools->list();
  EXPECT_EQ(names(list), expected);
  // Index 1 is read_transcript, second in the order above.
  EXPECT_TRUE(list[1].description.contains(QStringLiteral("Gives about 600 words from `from`")));
  const auto release = std::ranges::find(list, QStringLiteral("set_release"), &Producer::ProducerTool::name);
  ASSERT_NE(release, list.end());
  // Counts UTF-8 bytes, not characters, so rewording the description usually means a new number
  // here.
  EXPECT_EQ(release->description.toUtf8().size(), 444);
  // Compared byte for byte: the order of the keys and the absence of spaces matter.
  EXPECT_EQ(list[1].schema, QByteArray(R"({"properties":{"from":{"description":"A time as the edit plays now, like 12:40 or 1:02:03.","type":"string"},"to":{"description":"A time as the edit plays now, like 12:40 or 1:02:03.","type":"string"}},"type":"object"})"));
}

TEST_F(ReadingTools, RoutesAndRefusesInItsOwnWords) {
  struct Case {
    const char* name;
    const char* arguments;
    const char* answer;
  };
  // The false is what makes set_research and read_voice answer with a refusal in the table below.
  remake(2500, false);
  // list_episodes is unknown while an episode is open. Tool names and kinds must match exactly, so
  // a capital or a leading space is refused. Arguments that are an array count as none, and
  // find_text then misses its phrase.
  const Case cases[] = {
      {"list_episodes", "{}", "There is no tool called list_episodes."},
      {"brand_kit", "{}", "There is no show yet."},
      {"Episode_overview", "{}", "There is no tool called Episode_overview."},
      {"set_research", "{}", "Research needs a brain that reads the web: Claude Code or Codex, chosen in Settings."},
      {"read_voice", "{}", "Reading earlier episodes needs Claude Code or Codex, chosen in Settings."},
      {"find_text", "{}", "phrase is needed."},
      {"find_text", "[\"dreams\"]", "phrase is needed."},
      {"list_marks", R"({"kind": "Filler"})", "kind is one of filler, pause, cough, retake, laugh, marker."},
      {"list_marks", R"({"kind": " filler"})", "kind is one of filler, pause, cough, retake, laugh, marker."},
      {"list_marks", R"({"kind": "\n"})", "kind is one of filler, pause, cough, retake, laugh, marker."},
      {"read_transcript", R"({"from": {}})", "from is a time like 12:40 or 1:02:03."},
      {"read_transcript", R"({"to": "later"})", "to is a time like 12:40 or 1:02:03."},
  };
  const QByteArray before = saved();
  for (const Case& c : cases) {
    const auto answer = call(QString::fromUtf8(c.name), c.arguments);
    EXPECT_TRUE(answer.failed) << c.name;
    EXPECT_EQ(answer.text.toStdString(), c.answer) << c.name << " " << c.arguments;
  }
  EXPECT_EQ(saved(), before);
  EXPECT_FALSE(episode->canUndo());
  EXPECT_TRUE(changes.empty());
}

TEST_F(ReadingTools, OverviewInSevenLines) {
  // Nothing is cut yet, and the line on cuts is still written, with zeros.
  EXPECT_EQ(call(QStringLiteral("episode_overview")).text.toStdString(),
            "Title: Dreams\n"
            "Length: 0:20 as edited; its 0 cuts take out 0:00.\n"
            "Voices: Ann, Voice 2\n"
            "Transcript: 19 words heard.\n"
            "Marked and still heard: 2 fillers, 3 long pauses, 1 coughs, 0 retakes, 0 laughs, 0 markers\n"
            "Studio sound: off.\n"
            "Release: goes out when the person makes the files; marked clean; video look waveform");

  VezuveVor::StudioSound sound = VezuveVor::StudioSound::standard();
  // Gives the seven steps the same setting: 700 is shown as 70%, so the amounts are in
  // thousandths.
  for (auto* step : {&sound.clean, &sound.room, &sound.breaths, &sound.tone, &sound.deess, &sound.level, &sound.compress})
    *step = {true, 700};
  sound.loudness = true;
  // In hundredths: -1600 is shown as -16.0 LUFS.
  sound.target = -1600;
  // Sets one voice apart from the rest; the overview names it in brackets after the common
  // strength.
  sound = sound.withStrength(55, VezuveVor::EntityID{"t_two"});
  ASSERT_TRUE(episode->apply(VezuveVor::Edit::setSound(sound), Change::sound));
  ASSERT_TRUE(episode->apply(VezuveVor::Edit::rename(""), Change::rename));
  // One second, as 48000 units make a second here: 0:20 becomes 0:19, and 0:01 is taken out.
  ASSERT_TRUE(episode->apply(VezuveVor::Edit::cut({48000, 96000}), Change::cut));
  const QStringList lines = call(QStringLiteral("episode_overview")).text.split(u'\n');
  // Stops the test if the count is off, since the lines are read by index below.
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[0], QStringLiteral("Title: (untitled)"));
  EXPECT_EQ(lines[1], QStringLiteral("Length: 0:19 as edited; its 1 cuts take out 0:01."));
  EXPECT_EQ(lines[5].toStdString(),
            "Studio sound: on, strength 70% (Voice 2 55%); clean on 70%, room on 70%, breaths on 70%, tone on 70%, "
            "deess on 70%, level on 70%, compress on 70%; finished for -16.0 LUFS.");
}

TEST_F(ReadingTools, ReadsPagesWithSpeakers) {
  EXPECT_EQ(call(QStringLiteral("read_transcript")).text.toStdString(),
            "[0:00] Ann: Hello um welcome to the show.\n"
            "[0:05] Ann: Today uh we talk about dreams. cough Dreams are strange.\n"
            "[0:12] Voice 2, speaker 2: I agree.\n"
            "[0:14] Voice 2, speaker 1: Me too.");
  // A page of three words still gives the paragraph of ten: a page ends only where a paragraph
  // does, and the last line tells where to read on.
  remake(3, true);
  // 0:04 lies in a pause, so reading starts with the next words heard, at 0:05.
  EXPECT_EQ(call(QStringLiteral("read_transcript"), R"({"from": "0:04"})").text.toStdString(),
            "[0:05] Ann: Today uh we talk about dreams. cough Dreams are strange.\n[More from 0:12.]");
  struct Case {
    const char* arguments;
    const char* answer;
  };
  // Back to a large page, so that the cases are not cut short by its size.
  remake(2500, true);
  // A range without words is an answer, not a failure. Times may be plain seconds, and arguments
  // that are not JSON count as none.
  const Case cases[] = {
      {R"({"from": "0:30"})", "Nothing is heard there."},
      {R"({"to": 0})", "Nothing is heard there."},
      {R"({"from": 12, "to": "0:13"})", "[0:12] Voice 2, speaker 2: I agree."},
      {"not json", "[0:00] Ann: Hello um welcome to the show."},  // read from the start
  };
  for (const Case& c : cases) {
    const auto answer = call(QStringLiteral("read_transcript"), c.arguments);
    EXPECT_FALSE(answer.failed) << c.arguments;
    // Compares only the beginning, because the last case gives the whole transcript.
    EXPECT_TRUE(answer.text.startsWith(QString::fromUtf8(c.answer))) << c.arguments << answer.text.toStdString();
  }
}

TEST_F(ReadingTools, FindsAndListsMarks) {
  struct Case {
    const char* name;
    const char* arguments;
    const char* answer;
  };
  // The search ignores case and punctuation, and a phrase of punctuation alone matches nothing. A
  // hit shows the words around it across both voices. Pauses run from the end of one word to the
  // start of the next: 2.6 to 5.0 s gives 2.4 s, and 9.9 to 12.0 s gives 2.1 s. A kind without
  // marks is still answered.
  const Case cases[] = {
      {"find_text", R"({"phrase": "AGREE!"})", "[0:12] … dreams. cough Dreams are strange. I agree. Me too. …"},
      {"find_text", R"({"phrase": "?!"})", "“?!” is not heard anywhere."},
      {"find_text", R"({"phrase": "nightmares"})", "“nightmares” is not heard anywhere."},
      {"list_marks", R"({"kind": "filler"})", "2 fillers:\n[0:00] 0.3 s: um\n[0:05] 0.3 s: uh"},
      {"list_marks", R"({"kind": "pause"})", "3 long pauses:\n[0:02] 2.4 s\n[0:09] 2.1 s\n[0:12] 1.2 s"},
      {"list_marks", R"({"kind": "cough"})", "1 coughs:\n[0:08] 0.4 s: cough"},
      {"list_marks", R"({"kind": "retake"})", "No retakes are marked and still heard."},
  };
  for (const Case& c : cases) {
    const auto answer = call(QString::fromUtf8(c.name), c.arguments);
    EXPECT_FALSE(answer.failed) << c.arguments;
    EXPECT_EQ(answer.text.toStdString(), c.answer) << c.arguments;
  }
}

TEST(ReadingText, ManyFillersAreCappedAt200) {
  std::vector<VezuveVor::Transcript::Word> words;
  // Each round takes 0.8 s and holds one plain word and one filler, with 0.1 s between words. That
  // makes 230 fillers among 460 words.
  for (int i = 0; i < 230; ++i) {
    words.push_back(said("w" + std::to_string(i), i * 0.8, i * 0.8 + 0.3));
    words.push_back(said("um", i * 0.8 + 0.4, i * 0.8 + 0.7));
  }
  VezuveVor::Episode start = fixtureEpisode();
  // Source and take get the same length; 200 s leaves room for the last word, which ends at 229 *
  // 0.8 + 0.7 = 183.9 s.
  start.sources[0].frames = start.takes[0].to = 200 * second;
  OpenEpisode::Transcripts transcripts{{VezuveVor::EntityID{"s_ann"}, VezuveVor::Transcript("en", words)}};
  // Borrows the fixture inside a plain test, to hand it an episode built here. TestBody is pure
  // virtual in googletest and needs a body before an object can be made; this one is never run as
  // a test.
  struct Many : ToolsTest {
    Many(VezuveVor::Episode e, OpenEpisode::Transcripts t) : ToolsTest(std::move(e), std::move(t)) {}
    void TestBody() override {}
  } many(start, transcripts);
  const QStringList lines = many.call(QStringLiteral("list_marks"), R"({"kind": "filler"})").text.split(u'\n');
  // One heading, 200 marks and one closing line; 230 - 200 = 30 are only counted.
  ASSERT_EQ(lines.size(), 202) << lines.join(u'\n').toStdString();
  EXPECT_EQ(lines.front(), QStringLiteral("230 fillers:"));
  EXPECT_EQ(lines.back(), QStringLiteral("[30 more.]"));
}

TEST(DescribeRelease, WritesTheLocalTime) {
  qputenv("TZ", "Europe/Berlin");
  // Makes the C library read TZ again; it has to come before the release is described.
  tzset();
  // 2026-11-20 06:00 in Berlin (UTC+1).
  VezuveVor::Release release{1795150800, false, VezuveVor::Release::Look::waveform};
  EXPECT_EQ(StudioTools::describe(release).toStdString(),
            "goes out Friday 2026-11-20 06:00 local time; marked clean; video look waveform");
  release.explicit_ = true;
  release.look = VezuveVor::Release::Look::chapters;
  EXPECT_TRUE(StudioTools::describe(release).endsWith(QStringLiteral("marked explicit; video look chapters")));
  // The zone belongs to the whole process, so later tests would otherwise run on Berlin time.
  qputenv("TZ", "UTC");
  tzset();
}

TEST_F(ReadingTools, EveryAnswerReadsTheEpisodeAsItIsNow) {
  EXPECT_TRUE(call(QStringLiteral("find_text"), R"({"phrase": "welcome"})").text.startsWith(QStringLiteral("[0:00]")));
  // Takes out the first two seconds, and "welcome" with them; the undo below brings the word back.
  ASSERT_TRUE(episode->apply(VezuveVor::Edit::cut({0, 2 * second}), Change::cut));
  EXPECT_EQ(call(QStringLiteral("find_text"), R"({"phrase": "welcome"})").text,
            QStringLiteral("“welcome” is not heard anywhere."));
  episode->undo();
  EXPECT_TRUE(call(QStringLiteral("find_text"), R"({"phrase": "welcome"})").text.startsWith(QStringLiteral("[0:00]")));
  // A transcript that arrives later is read at once.
  EXPECT_EQ(call(QStringLiteral("list_marks"), R"({"kind": "filler"})").text.left(9), QStringLiteral("2 fillers"));
  episode->add(VezuveVor::Transcript("en", {said("Hmm", 12.0, 12.4, 3), said("yes.", 12.5, 12.8, 3)}),
               VezuveVor::EntityID{"s_two"});
  EXPECT_EQ(call(QStringLiteral("read_transcript"), R"({"from": 12})").text,
            QStringLiteral("[0:12] Voice 2: Hmm yes."));
  EXPECT_EQ(call(QStringLiteral("list_marks"), R"({"kind": "filler"})").text.left(9), QStringLiteral("3 fillers"));
}

TEST_F(ReadingTools, HandsOverTheReferenceCover) {
  EXPECT_FALSE(names(tools->list()).contains(QStringLiteral("reference_cover")));
  // Not on offer, yet the call gets an answer of its own and not the one for an unknown tool.
  const auto none = call(QStringLiteral("reference_cover"));
  EXPECT_TRUE(none.failed);
  EXPECT_EQ(none.text, QStringLiteral("The person has no cover on Package as a reference now."));

  QImage cover(1600, 900, QImage::Format_RGB32);
  cover.fill(QColor(20, 24, 40));
  const QString file = dir.filePath(QStringLiteral("reference.jpg"));
  ASSERT_TRUE(cover.save(file, "JPEG", 90));
  // Only the path is kept, and the picture is read at the call, as the last part of this test
  // shows.
  tools->reference = file;
  const QStringList offered = names(tools->list());
  // The tool is put in just before propose_clips, not at the end.
  EXPECT_EQ(offered.indexOf(QStringLiteral("reference_cover")), offered.indexOf(QStringLiteral("propose_clips")) - 1);
  const auto answer = call(QStringLiteral("reference_cover"));
  EXPECT_FALSE(answer.failed);
  EXPECT_EQ(answer.text.toStdString(),
            "Measured here: a dark ground (lightness 10%), a muted blue, little standing out of it, lots of space.");
  // Must hold before the picture is taken out of the optional below.
  ASSERT_TRUE(answer.image);
  QImage sent;
  ASSERT_TRUE(sent.loadFromData(*answer.image, "JPEG"));
  // Scaled down in proportion: 1600 to 768 is a factor of 0.48, and 900 * 0.48 = 432.
  EXPECT_EQ(sent.size(), QSize(768, 432));

  QFile::remove(file);
  // Leaves an empty file under the same path. The reference is still set and the file exists, but
  // there is no picture in it to decode.
  ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
  const auto gone = call(QStringLiteral("reference_cover"));
  EXPECT_TRUE(gone.failed);
  EXPECT_EQ(gone.text, QStringLiteral("The picture can't be read any more."));
}
