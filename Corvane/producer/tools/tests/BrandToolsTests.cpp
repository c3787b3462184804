/*
 * Runs the brand kit's tools on a show store in a temporary folder and checks four things
 * together: the answer, the brand's undo steps, the reported changes and the bytes of the store's
 * file. The helpers changed and refused compare the state before and after a single call, so a
 * tool that does too much fails as surely as one that does too little. Within a test the calls
 * build on each other, so their order matters.
 */
#include "StudioToolsFixture.hpp"

#include "Library.hpp"
#include "StudioSetup.hpp"

using namespace Corvane;
using namespace Corvane::testing;

namespace {

// The brand kit's tools over a show store in a temporary folder.
class BrandTools : public ToolsTest {
 protected:
  // The body runs after setup and library are built, so the tools can be given a pointer to the
  // library here.
  BrandTools() { useLibrary(false); }

  // The callback belongs to the tools object, so it has to be set again on each new one; without
  // it changes would not grow and changed would fail. With no episode the tools get a null pointer
  // in its place.
  void useLibrary(bool withEpisode) {
    tools = StudioTools::make(withEpisode ? episode : nullptr, &library, 2500, true);
    tools->made = [this](const ProducerChange& change) { changes.push_back(change); };
  }
  // A file that cannot be opened reads as empty, so refused can compare before and after even when
  // nothing has been stored yet.
  QByteArray shows() {
    QFile file(setup.file());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // There must be a brand step to undo. Its id is copied byte by byte, in the order of toRfc4122,
  // into the UUID type that the reported changes carry.
  VezuveVor::UUID newestStep() {
    VezuveVor::UUID step;
    const QByteArray bytes = setup.brandUndoStep().value().toRfc4122();
    for (int i = 0; i < 16; ++i) step.bytes[std::size_t(i)] = std::uint8_t(bytes[i]);
    return step;
  }
  // A call that must change the brand by one step of the kind, reported once with that step.
  std::string changed(const char* name, const char* arguments, StudioSetup::BrandChange kind) {
    const auto steps = setup.brandDone().size();
    const auto reported = changes.size();
    const auto answer = call(QString::fromUtf8(name), arguments);
    EXPECT_FALSE(answer.failed) << name << " " << arguments << ": " << answer.text.toStdString();
    EXPECT_EQ(setup.brandDone().size(), steps + 1) << name;
    // The expectation above does not stop the test when it fails, and last() must not be called on
    // an empty list.
    if (setup.brandDone().size() == steps + 1) {
      EXPECT_EQ(setup.brandDone().last().name, kind) << name;
    }
    EXPECT_EQ(changes.size(), reported + 1) << name;
    if (changes.size() == reported + 1) {
      // The report has to carry the id of the very step that the brand undo would take back next.
      EXPECT_EQ(changes.back().step, newestStep()) << name;
    }
    return answer.text.toStdString();
  }
  void refused(const char* name, const char* arguments, const char* text) {
    // The whole file is compared, so a write that alters the store without adding an undo step is
    // noticed too.
    const QByteArray before = shows();
    const auto steps = setup.brandDone().size();
    const auto reported = changes.size();
    const auto answer = call(QString::fromUtf8(name), arguments);
    EXPECT_TRUE(answer.failed) << name << " " << arguments;
    EXPECT_EQ(answer.text.toStdString(), text) << name << " " << arguments;
    EXPECT_EQ(setup.brandDone().size(), steps) << name << " " << arguments;
    EXPECT_EQ(changes.size(), reported) << name << " " << arguments;
    EXPECT_EQ(shows(), before) << name << " " << arguments;
  }

  // Must stay above library, which is given its address: members are built in the order they are
  // declared and destroyed in reverse.
  StudioSetup setup{dir.path(), nullptr};
  Library library{dir.path(), Library::State::loaded, &setup, nullptr};
};

}  // namespace

// All four tools get a palette, even those that work on names; the same answer from each shows
// that the missing show is reported ahead of any fault in the arguments.
TEST_F(BrandTools, WithNoShowEveryToolIsRefused) {
  for (const char* name : {"brand_kit", "set_brand_look", "add_names", "remove_names"})
    refused(name, R"({"palette": "forest"})", "There is no show yet.");
  EXPECT_EQ(tools->list().size(), 6);
  EXPECT_EQ(tools->list()[1].name, QStringLiteral("brand_kit"));
}

TEST_F(BrandTools, DescribesTheKit) {
  setup.add(QStringLiteral("Night Talk"), StudioSetup::People::solo);
  EXPECT_EQ(call(QStringLiteral("brand_kit")).text.toStdString(),
            "Show: Night Talk\n"
            "Colours: midnight (one of midnight, forest, paper, oxblood, graphite)\n"
            "Type: Inter (one of Inter, Archivo, Bricolage Grotesque, Fraunces, Instrument Serif, Anton, Montserrat, "
            "Space Grotesk)\n"
            "Music in new episodes: intro none; between parts none; outro none. The person picks music on the brand "
            "kit.\n"
            "Names (heard → written): none");
  // The change goes through the store and not through a tool, so the second brand_kit call shows
  // that the kit is read afresh.
  ASSERT_TRUE(setup.change(StudioSetup::BrandChange::music, [](Brand& brand) {
    brand.intro = Brand::Music::starter(*StarterSound::fromRawValue("soft-sting"));
    brand.outro = Brand::Music::own(QStringLiteral("theme.wav"), QStringLiteral("theme.wav"));
    brand.names = {{"co pilot", "Copilot"}, {"vez", "Vezuve"}};
  }));
  // One line each for show, colours, type, music and names, so index 3 is the music and index 4
  // the names.
  const QStringList lines = call(QStringLiteral("brand_kit")).text.split(u'\n');
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[3].toStdString(),
            "Music in new episodes: intro soft-sting (the studio's own); between parts none; outro theme.wav (the "
            "person's file). The person picks music on the brand kit.");
  EXPECT_EQ(lines[4].toStdString(), "Names (heard → written): co pilot → Copilot; vez → Vezuve");
}

TEST_F(BrandTools, SetsTheLookAndNames) {
  setup.add(QStringLiteral("Night Talk"), StudioSetup::People::solo);
  // A font alone makes a step named type; once a palette changes with it, as in the next call, the
  // single step is named colours.
  EXPECT_EQ(changed("set_brand_look", R"({"font": "Instrument Serif"})", StudioSetup::BrandChange::type),
            "The show is now drawn in Instrument Serif on midnight.");
  // The report holds the whole look after the change, including the palette that was not given.
  EXPECT_EQ(changes.back().made, ProducerChange::Made(ProducerChange::Look{"midnight", "Instrument Serif"}));
  EXPECT_EQ(changed("set_brand_look", R"({"palette": "paper", "font": "Anton"})", StudioSetup::BrandChange::colours),
            "The show is now drawn in Anton on paper.");
  EXPECT_EQ(changed("set_brand_look", R"({"palette": "forest"})", StudioSetup::BrandChange::colours),
            "The show is now drawn in Anton on forest.");
  // Four entries give two names: “A  B C” is the same as “a b c” once case and repeated spaces are
  // ignored, and the first spelling wins, while “x” has nothing written and is left out.
  EXPECT_EQ(changed("add_names",
                    R"({"names": [{"heard": " a b c ", "written": "ABC"}, {"heard": "vez", "written": "Vezuve"},
                                  {"heard": "A  B C", "written": "Abc"}, {"heard": "x", "written": ""}]})",
                    StudioSetup::BrandChange::names),
            "Added 2 names. Transcripts and captions write them so from now on.");
  // The first number counts names added, the second names removed.
  EXPECT_EQ(changes.back().made, ProducerChange::Made(ProducerChange::Names{2, 0}));
  EXPECT_EQ(setup.show()->brand.names,
            (std::vector<VezuveVor::Respelling>{{"a b c", "ABC"}, {"vez", "Vezuve"}}));
  // Matches on the written form, ignoring case and outer spaces; “nobody” is passed over because
  // another entry matched.
  EXPECT_EQ(changed("remove_names", R"({"written": [" vEZUVE ", "nobody"]})", StudioSetup::BrandChange::names),
            "Took 1 names off the list.");
  EXPECT_EQ(changes.back().made, ProducerChange::Made(ProducerChange::Names{0, 1}));

  struct Case {
    const char* name;
    const char* arguments;
    const char* text;
  };
  // These rely on the state left above: forest and Anton in use, “a b c” on the list and Vezuve
  // gone. A null palette counts as given and is refused ahead of the bad font. “Á b C” is found to
  // be on the list already, so accents are ignored as well as case. Unlike a blank entry among
  // good ones, an item that is not an object makes the whole list fail.
  const Case cases[] = {
      {"set_brand_look", R"({"palette": "Midnight"})", "palette is one of midnight, forest, paper, oxblood, graphite."},
      {"set_brand_look", R"({"palette": null, "font": "bad"})",
       "palette is one of midnight, forest, paper, oxblood, graphite."},
      {"set_brand_look", R"({"font": "inter"})",
       "font is one of Inter, Archivo, Bricolage Grotesque, Fraunces, Instrument Serif, Anton, Montserrat, Space "
       "Grotesk."},
      {"set_brand_look", "{}", "Give a palette, a font or both."},
      {"set_brand_look", R"({"palette": "forest", "font": "Anton"})", "It is already so; nothing changed."},
      {"add_names", R"({"names": [{"heard": "  ", "written": "X"}]})",
       "names is a list of {heard, written}, each with words in both."},
      {"add_names", R"({"names": {"heard": "y", "written": "Y"}})",
       "names is a list of {heard, written}, each with words in both."},
      {"add_names", R"({"names": [{"heard": "y", "written": "Y"}, 3]})",
       "names is a list of {heard, written}, each with words in both."},
      {"add_names", R"({"names": [{"heard": "Á b C", "written": "Other"}]})",
       "Those names are on the list already; nothing changed."},
      {"remove_names", R"({"written": []})", "None of those is on the list; nothing changed."},
      {"remove_names", R"({"written": ["Vezuve"]})", "None of those is on the list; nothing changed."},
  };
  for (const Case& c : cases) refused(c.name, c.arguments, c.text);
}

TEST_F(BrandTools, ChangesTheShowThatHoldsTheOpenEpisode) {
  setup.add(QStringLiteral("First"), StudioSetup::People::solo);
  setup.add(QStringLiteral("Second"), StudioSetup::People::solo);
  // Comes before switchTo, so that the episode goes to Second; afterwards the current show and the
  // one holding the episode differ, which is what this test needs.
  setup.claim(QStringLiteral("E.corvane"));
  setup.switchTo(setup.shows().first().id);
  useLibrary(true);
  EXPECT_EQ(call(QStringLiteral("brand_kit")).text.split(u'\n').first(), QStringLiteral("Show: Second"));
  changed("set_brand_look", R"({"palette": "oxblood"})", StudioSetup::BrandChange::colours);
  EXPECT_EQ(setup.shows()[0].brand.palette, QStringLiteral("midnight"));
  EXPECT_EQ(setup.shows()[1].brand.palette, QStringLiteral("oxblood"));
  // Changing the other show's brand must not make it the current one.
  EXPECT_EQ(setup.current(), setup.shows()[0].id);
  // Taken back by the brand undo, not by the episode's.
  EXPECT_EQ(call(QStringLiteral("undo_last_change")).text, QStringLiteral("There is nothing to undo."));
  // Takes the step back in Second although First is current.
  setup.undoBrand();
  EXPECT_EQ(setup.shows()[1].brand.palette, QStringLiteral("midnight"));
}
