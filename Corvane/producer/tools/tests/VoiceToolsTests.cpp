/*
 * Runs the read_voice and write_script tools against real episode packages in a temporary folder.
 * The fixture writes packages, claims them for the show that is current at that moment, and then
 * load() refreshes the library and builds the tools on top of it. read_voice answers with excerpts
 * of earlier episodes and leaves their count in tools->voiced, which a later write_script reports
 * in its change. So the tests set up shows first, packages second, and call load() before they
 * expect anything to be heard.
 */
#include "StudioToolsFixture.hpp"

#include "Library.hpp"
#include "StudioSetup.hpp"

#include <QDir>
#include <QRegularExpression>

#include <filesystem>

using namespace Corvane;
using namespace Corvane::testing;

namespace {

using VezuveVor::EntityID;
using VezuveVor::Track;
using VezuveVor::Transcript;

// Earlier episodes of a show beside the open one, in the library folder of a show store: each
// with one voice and, when it was transcribed, two paragraphs of what was said.
class VoiceTools : public ToolsTest {
 protected:
  VoiceTools() {
    // The open episode has audio and transcripts on the disk too; it is never heard.
    for (const auto& [source, transcript] : fixtureTranscripts()) EXPECT_TRUE(package.write(transcript, source));
  }

  // A package "<name>.corvane" made at `created` (seconds), its voice track named `voice`;
  // with `words`, the words of its first sentence (its title, then "so"s), and a second one 5 s on.
  VezuveVor::EpisodePackage earlier(const std::string& name, const std::string& title, std::int64_t created,
                                    const std::string& voice = "Mara", int words = 4) {
    // The music track gets no source and no take below, so the one voice track is what a
    // transcript can belong to.
    VezuveVor::Episode e = VezuveVor::Episode::init(EntityID{"e_" + name}, title, created,
                                                    {Track{{"t_host"}, Track::Kind::voice, voice, 0, 0, false, false},
                                                     Track{{"t_music"}, Track::Kind::music, "", 1, 0, false, false}});
    e.sources = {VezuveVor::Source{{"s_host"}, VezuveVor::Source::Kind::recording, "takes/s_host.wav", 1,
                                   600 * second, voice, std::nullopt}};
    e.takes = {VezuveVor::Take{{"k_host"}, {"s_host"}, {"t_host"}, 0, 0, 600 * second, std::nullopt}};
    const auto made = VezuveVor::EpisodePackage::create(dir.filePath(QString::fromStdString(name + ".corvane")).toStdString(), e);
    EXPECT_TRUE(made);
    // With no words the package has no transcript file at all, which is how an episode that was
    // never transcribed is set up.
    if (words > 0) {
      std::vector<Transcript::Word> spoken;
      for (int i = 0; i < words; ++i) {
        // The whole title is one spoken word even when it has a space in it. The full stop on the
        // last word ends the sentence; with a single word there is none.
        const std::string word = i == 0 ? (title.empty() ? "Hi" : title) : i + 1 == words ? "so." : "so";
        spoken.push_back(said(word, i * 0.3, i * 0.3 + 0.25));
      }
      // The pause starts a new paragraph: with 4 words this begins at 4 * 0.3 + 5 = 6.2 s, hence
      // the [0:06] in the expected answers.
      spoken.push_back(said("Thanks", words * 0.3 + 5, words * 0.3 + 5.4));
      spoken.push_back(said("everyone.", words * 0.3 + 5.5, words * 0.3 + 6));
      EXPECT_TRUE(made->write(Transcript("en", spoken), EntityID{"s_host"}));
    }
    // The package goes to whichever show is current now, so a test adds or switches the show
    // before it calls this.
    setup.claim(QString::fromStdString(name + ".corvane"));
    return *made;
  }
  // Call this after the packages are written, as the library lists what is on the disk during the
  // refresh. It replaces the tools, so the hook that collects changes is set again on the new
  // ones. A failed assertion here leaves only this method, not the test that called it.
  void load() {
    QCoro::waitFor(library.refresh());
    ASSERT_EQ(library.state(), Library::State::loaded);
    tools = StudioTools::make(episode, &library, 2500, true);
    tools->made = [this](const ProducerChange& change) { changes.push_back(change); };
  }
  // The titles heading the excerpts of an answer, in order.
  static QStringList titles(const QString& answer) {
    QStringList out;
    // Multiline matching lets the anchors hold at every line, so only a line that is wholly a
    // quoted title counts, not quotes inside a paragraph.
    static const QRegularExpression heading(QStringLiteral("^\u201c(.*)\u201d$"), QRegularExpression::MultilineOption);
    for (auto match = heading.globalMatch(answer); match.hasNext();) out << match.next().captured(1);
    return out;
  }

  // Must stay above the library, which is given its address: members are built in this order and
  // destroyed in reverse.
  StudioSetup setup{dir.path(), nullptr};
  Library library{dir.path(), Library::State::loading, &setup, nullptr};
};

// A plan of three parts, the second with a note, a point said and a script.
VezuveVor::Rundown plan() {
  using VezuveVor::Part;
  return {{Part{EntityID{"p_one"}, "Opening", "", {}, ""},
           Part{EntityID{"p_two"}, "Dreams", "Why we dream [1]", {{EntityID{"o_said"}, "Sleep", "Stages [2]", true}},
                "Old line."},
           Part{EntityID{"p_three"}, "Close", "", {}, ""}}};
}

}  // namespace

TEST_F(VoiceTools, HearsTheTenNewestEarlierEpisodesOfTheShow) {
  setup.add(QStringLiteral("Other show"), StudioSetup::People::solo);
  // Made later than all the others, so it would head the answer if episodes of other shows were
  // let in.
  earlier("other", "Not ours", 1900000000);
  setup.add(QStringLiteral("Night Radio"), StudioSetup::People::solo);
  setup.claim(QStringLiteral("E.corvane"));
  // Twelve earlier episodes, 1 the oldest; 12 has no title and an unnamed voice, 11 has no words.
  for (int i = 1; i <= 12; ++i) {
    // Episode 11 has no transcript and takes no place among the ten: of the eleven others, 12 down
    // to 2 are heard and Episode 1 falls off the end.
    const std::string n = std::to_string(i);
    if (i == 12)
      earlier("e12", "", 1700000000 + i, "");
    else
      earlier("e" + n, "Episode " + n, 1700000000 + i, "Mara", i == 11 ? 0 : i == 10 ? 900 : 4);
  }
  load();

  const auto answer = call(QStringLiteral("read_voice"));
  ASSERT_FALSE(answer.failed);
  EXPECT_EQ(tools->voiced, 10);
  EXPECT_EQ(titles(answer.text), QStringLiteral("Untitled,Episode 10,Episode 9,Episode 8,Episode 7,Episode 6,Episode 5,"
                                                "Episode 4,Episode 3,Episode 2")
                                     .split(u','));
  // Without a title the heading is "Untitled", and a voice without a name is called by its number.
  EXPECT_TRUE(answer.text.startsWith(QStringLiteral("From the show's last 10 episodes:\n\n"
                                                    "\u201cUntitled\u201d\n[0:00] Voice 1: Hi so so so.\n"
                                                    "[0:06] Voice 1: Thanks everyone.\n\n"
                                                    "\u201cEpisode 10\u201d\n[0:00] Mara: Episode 10 so ")))
      << answer.text.toStdString();
  // Each excerpt holds to its 400 words: of the 900-word sentence, two paragraphs of 140.
  const QStringList excerpts = answer.text.split(QStringLiteral("\n\n"));
  // The line at the top and ten excerpts make eleven pieces, so the excerpt of Episode 10 is at
  // index 2, after "Untitled".
  ASSERT_EQ(excerpts.size(), 11);
  const QStringList long_ = excerpts[2].split(u'\n');
  ASSERT_EQ(long_.size(), 3);
  // The time and the name are two pieces, and the title "Episode 10" is one spoken word but splits
  // into two, which makes 143 for 140 words.
  EXPECT_EQ(long_[1].split(u' ').size(), 3 + 140);  // "[0:00] Mara: Episode 10 so ..."
  // The second paragraph starts at word 140, at 140 * 0.3 = 42 s. A third one would bring the
  // excerpt to 420 words, over its limit.
  EXPECT_TRUE(long_[2].startsWith(QStringLiteral("[0:42] Mara: so so ")));
  EXPECT_EQ(excerpts[3].toStdString(), "\u201cEpisode 9\u201d\n[0:00] Mara: Episode 9 so so so.\n[0:06] Mara: Thanks everyone.");
  EXPECT_EQ(excerpts[10].toStdString(), "\u201cEpisode 2\u201d\n[0:00] Mara: Episode 2 so so so.\n[0:06] Mara: Thanks everyone.");
  EXPECT_FALSE(answer.text.contains(QStringLiteral("Hello")));  // the open episode's words
  EXPECT_TRUE(changes.empty());
}

TEST_F(VoiceTools, SkipsPackagesThatCannotBeRead) {
  setup.add(QStringLiteral("Night Radio"), StudioSetup::People::solo);
  // The four packages to be spoiled are all newer than the one kept, so each is met before it and
  // none may end the reading early.
  const auto damaged = earlier("damaged", "Damaged", 1700000005);
  const auto newer = earlier("newer", "Newer", 1700000004);
  const auto leaking = earlier("leaking", "Leaking", 1700000003);
  const auto gone = earlier("gone", "Gone", 1700000002);
  earlier("kept", "Kept", 1700000001);
  load();
  // Each changed once the library has listed it.
  const auto file = [](const VezuveVor::EpisodePackage& p, const char* relative) {
    return QString::fromStdString((p.url / relative).string());
  };
  QFile document(file(damaged, "episode.json"));
  ASSERT_TRUE(document.open(QIODevice::WriteOnly | QIODevice::Truncate));
  document.write("{\"format\": ");
  document.close();
  QFile bytes(file(newer, "episode.json"));
  ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(bytes.readAll());
  bytes.close();
  // Only the number of the format changes, so the document stays well-formed and differs from a
  // readable one in nothing else.
  text.replace(QRegularExpression(QStringLiteral("\"format\"\\s*:\\s*[0-9]+")), QStringLiteral("\"format\": 999"));
  // Guards the test itself: had the pattern matched nothing, the package would still be readable.
  ASSERT_TRUE(text.contains(QStringLiteral("\"format\": 999")));
  ASSERT_TRUE(bytes.open(QIODevice::WriteOnly | QIODevice::Truncate));
  bytes.write(text.toUtf8());
  bytes.close();
  // A transcript that leads out of its package is not read, whatever it holds.
  const QString outside = dir.filePath(QStringLiteral("outside.json"));
  ASSERT_TRUE(QFile::rename(file(leaking, "transcripts/s_host.json"), outside));
  // The link is resolved from the transcripts folder, so two steps up lead out of the package to
  // the folder that holds outside.json.
  ASSERT_TRUE(QFile::link(QStringLiteral("../../outside.json"), file(leaking, "transcripts/s_host.json")));
  // Existence is checked through the link, which proves that it leads to a real file and the
  // package isn't passed over for a dangling link.
  ASSERT_TRUE(QFileInfo::exists(file(leaking, "transcripts/s_host.json")));
  ASSERT_TRUE(QDir(file(gone, "")).removeRecursively());

  const auto answer = call(QStringLiteral("read_voice"));
  EXPECT_FALSE(answer.failed);
  // The number in the first line counts the episodes that were read, not the five that the library
  // listed.
  EXPECT_EQ(answer.text.toStdString(),
            "From the show's last 1 episodes:\n\n\u201cKept\u201d\n[0:00] Mara: Kept so so so.\n"
            "[0:06] Mara: Thanks everyone.");
  EXPECT_EQ(tools->voiced, 1);
}

TEST_F(VoiceTools, WithNothingToHearItSaysSo) {
  // No current show and the library still loading.
  tools = StudioTools::make(episode, &library, 2500, true);
  // A count left from an earlier reading has to be set back to zero by a reading that finds
  // nothing.
  tools->voiced = 3;
  const char* nothing = "The show has no earlier episode with a transcript yet: write it the way people talk, plainly.";
  EXPECT_EQ(call(QStringLiteral("read_voice")).text.toStdString(), nothing);
  EXPECT_EQ(tools->voiced, 0);
  // Loaded, without a show: every episode of the library, here only the open one.
  load();
  EXPECT_EQ(call(QStringLiteral("read_voice")).text.toStdString(), nothing);
}

TEST_F(VoiceTools, WritesScriptsPerPartAndWhole) {
  refused("write_script", R"({"scripts": [{"part": 1, "script": "Hi."}]})",
          "The plan has no parts yet: write it with write_plan first.");
  ASSERT_TRUE(episode->apply(VezuveVor::Edit::setRundown(plan()), Change::script));
  struct Case {
    const char* arguments;
    const char* text;
  };
  // A call is refused whole when one entry is wrong, even after valid ones. The number "1" given
  // as text is the same part as 1, and a script that equals the old one once trimmed is no change.
  const Case cases[] = {
      {"{}", "scripts holds a part's number and its script, for one part or more."},
      {R"({"scripts": []})", "scripts holds a part's number and its script, for one part or more."},
      {R"({"scripts": [{"part": 1, "script": "Hi."}, "Close"]})",
       "scripts holds a part's number and its script, for one part or more."},
      {R"({"scripts": [{"script": "Hi."}]})", "Script 1 needs the number of a part in read_plan, 1 to 3."},
      {R"({"scripts": [{"part": 1, "script": "Hi."}, {"part": 4, "script": "Hi."}]})",
       "Script 2 needs the number of a part in read_plan, 1 to 3."},
      {R"({"scripts": [{"part": 0, "script": "Hi."}]})", "Script 1 needs the number of a part in read_plan, 1 to 3."},
      {R"({"scripts": [{"part": "two", "script": "Hi."}]})", "Script 1 needs the number of a part in read_plan, 1 to 3."},
      {R"({"scripts": [{"part": 1, "script": "Hi."}, {"part": "1", "script": "Bye."}]})", "Part 1 is given twice."},
      {R"({"scripts": [{"part": 1, "script": "Hi."}, {"part": 3, "script": " \n\t "}]})", "Part 3's script is empty."},
      {R"({"scripts": [{"part": 3, "script": 12}]})", "Part 3's script is empty."},
      {R"({"scripts": [{"part": 2, "script": "\nOld line.\n"}]})", "It is already so; nothing changed."},
  };
  for (const Case& c : cases) refused("write_script", c.arguments, c.text);

  // The part number 2.9 is cut to 2. The outer spaces and line feeds of the script go, while the
  // line break inside it stays.
  EXPECT_EQ(changed("write_script", R"({"scripts": [{"part": 2.9, "script": "  We all dream.\nEvery night [1].\n"}]})",
                    Change::script),
            "Wrote 1 of 3 parts' scripts as one undo step.");
  // One script written, not all of the parts covered, and no earlier episodes heard, since
  // read_voice was not called.
  EXPECT_EQ(changes.back().made, ProducerChange::Made(ProducerChange::Voice{1, false, 0}));
  // Starting again from the untouched plan also shows that the valid "Hi." entries of the refused
  // calls above were never written.
  VezuveVor::Rundown expected = plan();
  expected.parts[1].script = "We all dream.\nEvery night [1].";
  EXPECT_EQ(episode->episode().rundown, expected);

  // Entries are matched to parts by number, so their order in the call doesn't matter.
  EXPECT_EQ(changed("write_script",
                    R"({"scripts": [{"part": 3, "script": "Bye."}, {"part": 1, "script": "Hi."},
                                    {"part": "2", "script": "Dreams."}]})",
                    Change::script),
            "Wrote 3 of 3 parts' scripts as one undo step.");
  EXPECT_EQ(changes.back().made, ProducerChange::Made(ProducerChange::Voice{3, true, 0}));
  expected.parts[0].script = "Hi.";
  expected.parts[1].script = "Dreams.";
  expected.parts[2].script = "Bye.";
  EXPECT_EQ(episode->episode().rundown, expected);
}

TEST_F(VoiceTools, TheScriptReportsTheLastReadingOfTheTurn) {
  setup.add(QStringLiteral("Other show"), StudioSetup::People::solo);
  earlier("other", "Not ours", 1700000009);
  // Taken while this show is still current; adding the next one moves the current show on.
  const QString other = *setup.current();
  setup.add(QStringLiteral("Night Radio"), StudioSetup::People::solo);
  for (int i = 1; i <= 3; ++i) earlier("e" + std::to_string(i), "Episode " + std::to_string(i), 1700000000 + i);
  load();
  ASSERT_TRUE(episode->apply(VezuveVor::Edit::setRundown(plan()), Change::script));
  EXPECT_TRUE(call(QStringLiteral("read_voice")).text.startsWith(QStringLiteral("From the show's last 3 episodes:")));
  // The library isn't loaded again: the reading follows the current show at the time of the call.
  setup.switchTo(other);
  EXPECT_TRUE(call(QStringLiteral("read_voice")).text.startsWith(QStringLiteral("From the show's last 1 episodes:")));
  changed("write_script", R"({"scripts": [{"part": 1, "script": "Hi."}]})", Change::script);
  // The last value is 1, from the second reading; it is neither the 3 of the first nor the sum of
  // both.
  EXPECT_EQ(changes.back().made, ProducerChange::Made(ProducerChange::Voice{1, false, 1}));
}
