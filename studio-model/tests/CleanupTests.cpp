/*
 * Checks how Cleanup turns spoken words and an episode's recorded marks into ordered marks for
 * pauses, hesitations, sounds, repeated phrases and spoken cues, and which of them get a cut. Many
 * tests build a Spoken from a short word list, construct a Cleanup from it and an episode, and
 * compare word indexes, frames and cuts. The words come from the Spoken and the recorded retakes
 * and markers from the episode, so passing Episode() leaves recorded marks out. Frames count 48000
 * to the second.
 */
#include <gtest/gtest.h>

#include "VezuveVor/words/Cleanup.hpp"
#include "WordsFixtures.hpp"
#include "WordsPrinting.hpp"

namespace VezuveVor {
// GoogleTest finds PrintTo through the namespace of its argument, so this has to stay in
// VezuveVor, where Cleanup lives; elsewhere failed comparisons would not use it.
inline void PrintTo(const Cleanup::Mark& mark, std::ostream* out) {
  *out << toString(mark.kind) << " words " << ::testing::PrintToString(mark.words) << ' ' << mark.start << ".."
       << mark.end << " cut " << ::testing::PrintToString(mark.cut);
}
}  // namespace VezuveVor

namespace cleanup_tests {

using namespace VezuveVor;
using namespace VezuveVor::fixtures;
using Kind = Cleanup::Kind;

namespace {

// One voice take at raw 0 whose transcript holds these words.
Spoken spokenOf(std::vector<Transcript::Word> list) {
  // The take starts at raw 0, so the frames in a word list are the same numbers as the starts and
  // ends of the marks.
  Transcripts transcripts{{id("s_a"), Transcript("en", std::move(list))}};
  return Spoken(episode({track("t_a")}, {take("k_a", "s_a", "t_a", 0)}), transcripts);
}

// Words of the texts, each 9600 frames long with 4800 between them, from frame 0.
Spoken said(const std::vector<std::string>& texts) { return spokenOf(spaced(texts)); }

std::vector<Kind> kinds(const Cleanup& cleanup) {
  std::vector<Kind> out;
  for (const auto& mark : cleanup.marks) out.push_back(mark.kind);
  return out;
}

// Uses the same track and take as spokenOf, so recorded marks line up with the words built there.
Episode withMarks(std::vector<Mark> marks) {
  Episode e = episode({track("t_a")}, {take("k_a", "s_a", "t_a", 0)});
  e.marks = std::move(marks);
  return e;
}

}  // namespace

// Case, trailing punctuation and drawn-out letters do not matter, but length can: "iii" counts
// while "ii" and single letters do not. Hyphenated answers such as "Uh-huh" are left alone, and so
// is text without any letters.
TEST(Cleanup, TellsHesitations) {
  struct Case {
    const char* text;
    bool hesitation;
  };
  const Case cases[] = {
      {"Umm", true},   {"hmm", true},  {"uhhh,", true}, {"Erm...", true}, {"ee", true},  {"mmm", true},
      {"iii", true},   {"aaah", true}, {"ım", true},    {"Öh", true},     {"iım", true}, {"mm-hmm", false},
      {"Ah", true},    {"ah,", true},  {"aah", true},   {"Er,", true},    {"er", true},  {"Hmm.", true},
      {"UM", true},    {"Uh.", true},  {"ERR", true},   {"Uh-huh", false},
      {"m", false},    {"e", false},   {"a", false},    {"ii", false},    {"", false},   {"...", false},
      {"umum", false}, {"ehm", false}, {"the", false},  {"her", false},   {"are", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Cleanup::isHesitation(c.text), c.hesitation) << c.text;
  // "Er" is a hesitation in English only: German's "he", Turkish's "man".
  for (const char* language : {"en", "en-GB"}) EXPECT_TRUE(Cleanup::isHesitation("Er,", language)) << language;
  for (const char* language : {"de", "de-AT", "tr"}) {
    EXPECT_FALSE(Cleanup::isHesitation("er", language)) << language;
    EXPECT_TRUE(Cleanup::isHesitation("um", language)) << language;
  }
}

// A stem need not open the text. Where two kinds match, cough wins over laugh: "laughing cough" is
// a cough although the laugh comes first. Text without a known stem, such as "applause", becomes
// other.
TEST(Cleanup, ClassesSoundsByTheirStems) {
  struct Case {
    const char* text;
    SoundKind kind;
  };
  const Case cases[] = {
      {"coughs", SoundKind::cough},         {"COUGH", SoundKind::cough},      {"clears throat", SoundKind::cough},
      {"SNIFF", SoundKind::cough},  // by the root lower case, after the Turkish one finds nothing
      {"öksürük", SoundKind::cough},        {"ÖKSÜRÜK", SoundKind::cough},    {"laughter", SoundKind::laugh},
      {"KAHKAHA", SoundKind::laugh},        {"gülüşmeler", SoundKind::laugh}, {"MUSIC", SoundKind::music},
      {"jingle plays", SoundKind::music},   {"şarkı", SoundKind::music},      {"applause", SoundKind::other},
      {"laughing cough", SoundKind::cough},
  };
  for (const Case& c : cases) EXPECT_EQ(soundKind(c.text), c.kind) << c.text;
}

TEST(Cleanup, WithoutWordsOnlyMarkersRemain) {
  Episode e = withMarks({Mark{id("m_1"), Mark::Kind::retake, 5000}, Mark{id("m_2"), Mark::Kind::marker, 7000}});
  Cleanup cleanup(Spoken(), e);
  // The recorded retake vanishes because there is no sentence before it to cover. A marker needs
  // no words: its one frame is both start and end, and it has no cut.
  EXPECT_EQ(cleanup.marks, (std::vector<Cleanup::Mark>{{Kind::marker, {}, 7000, 7000, std::nullopt}}));
  EXPECT_TRUE(cleanup.cuts().empty());
}

// A gap counts from 48000 frames on: 48999 - 1000 = 47999 is one too short. The cut leaves 12000
// frames at either edge, so the gap 1000..49000 is cut from 1000 + 12000 = 13000 to 49000 - 12000
// = 37000. Silence after music is no pause; after a laugh it is.
TEST(Cleanup, MarksPausesOfASecondOrMore) {
  struct Case {
    const char* name;
    std::vector<Transcript::Word> words;
    std::vector<Cleanup::Mark> pauses;
  };
  const Case cases[] = {
      {"47999 frames", {word("a", 0, 1000), word("b", 48999, 50000)}, {}},
      {"48000 frames",
       {word("a", 0, 1000), word("b", 49000, 50000)},
       {{Kind::pause, {}, 1000, 49000, Cut{13000, 37000}}}},
      {"after music", {sound("music", 0, 1000), word("b", 49000, 50000)}, {}},
      {"after a laugh",
       {sound("laughs", 0, 1000), word("b", 49000, 50000)},
       {{Kind::pause, {}, 1000, 49000, Cut{13000, 37000}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Cleanup(spokenOf(c.words), Episode()).marksOf(Kind::pause), c.pauses) << c.name;
}

TEST(Cleanup, MarksAPauseOnlyWhereTheVoiceActivityHearsNobody) {
  // Words at raw 0..1000 and 97000..98000; the voice take plays source frames from 2000 on at raw
  // 0 (source frame = raw + 2000), so the pause's cut 13000..85000 is source 15000..87000.
  Episode e = episode({track("t_a"), track("t_m")}, {take("k_a", "s_a", "t_a", -2000, 2000), take("k_m", "s_m", "t_m", 0)});
  // Needed by the last case: s_m has activity across the whole pause, which must not count because
  // its track holds music.
  e.tracks[1].kind = Track::Kind::music;
  const Transcripts transcripts{{id("s_a"), Transcript("en", {word("a", 2000, 3000), word("b", 99000, 100000)})}};
  const Spoken spoken(e, transcripts);
  const Cleanup::Mark pause{Kind::pause, {}, 1000, 97000, Cut{13000, 85000}};
  struct Case {
    const char* name;
    VoiceActivity activity;
    bool marked;
  };
  const Case cases[] = {
      {"no activity measured", {}, true},
      {"voice only at the words", {{id("s_a"), {{2000, 3100}, {98900, 100000}}}}, true},
      {"voice within the kept edges", {{id("s_a"), {{2000, 14900}, {87100, 100000}}}}, true},
      {"voice inside the cut", {{id("s_a"), {{2000, 3000}, {50000, 60000}, {99000, 100000}}}}, false},
      {"voice reaching into the cut", {{id("s_a"), {{2000, 15100}}}}, false},
      {"the music track's sound", {{id("s_a"), {}}, {id("s_m"), {{0, 200000}}}}, true},
  };
  // Only voice inside the cut matters, compared in source frames. Voice up to 14900 stays within
  // the edge that is kept before 15000; voice up to 15100 reaches 100 frames into the cut, and the
  // whole mark is dropped, not shortened.
  for (const Case& c : cases) {
    const auto marks = Cleanup(spoken, e, c.activity).marksOf(Kind::pause);
    EXPECT_EQ(marks, c.marked ? std::vector<Cleanup::Mark>{pause} : std::vector<Cleanup::Mark>{}) << c.name;
  }
}

// The retake covers the first try and whatever stands between, but not the second try, which is
// kept: in "We went, sorry, we went" that is words 0 to 2. Case and a comma do not disturb the
// match. A full stop after the first try rules it out, as does an ordinary word between, and one
// repeated word is not enough.
TEST(Cleanup, FindsARepeatedPhrase) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::vector<std::size_t> retake;  // empty: none
  };
  const Case cases[] = {
      {"a repeated pair", {"I", "think", "I", "think", "we", "should"}, {0, 1}},
      {"a single repeated word", {"the", "the", "end"}, {}},
      {"the first try ends a sentence", {"We", "went.", "We", "went."}, {}},
      {"a dropping word between", {"We", "went,", "sorry,", "we", "went"}, {0, 1, 2}},
      {"a hesitation between", {"the", "big", "um", "the", "big", "dog"}, {0, 1, 2}},
      {"other words between", {"the", "big", "red", "the", "big"}, {}},
      {"the longest phrase first", {"a", "b", "c", "a", "b", "c"}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    Cleanup cleanup(said(c.texts), Episode());
    auto retakes = cleanup.marksOf(Kind::retake);
    if (c.retake.empty()) {
      EXPECT_TRUE(retakes.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(retakes.size(), 1u) << c.name;
    EXPECT_EQ(retakes[0].words, c.retake) << c.name;
    // Built again from the same texts to look up the frames of these words and the cut their
    // timeline gives.
    Spoken spoken = said(c.texts);
    EXPECT_EQ(retakes[0].start, spoken.words[c.retake.front()].start);
    EXPECT_EQ(retakes[0].end, spoken.words[c.retake.back()].end);
    EXPECT_EQ(retakes[0].cut, spoken.timeline.cut(ClosedRange{c.retake.front(), c.retake.back()})) << c.name;
    EXPECT_TRUE(cleanup.marksOf(Kind::filler).empty()) << c.name;  // a filler inside a retake is not marked again
  }
  // The second try more than 8 seconds after the first is no retake.
  Spoken slow =
      spokenOf({word("go", 0, 100), word("home", 100, 200), word("go", 384001, 384100), word("home", 384100, 384200)});
  // Eight seconds are 8 * 48000 = 384000 frames, measured from the start of the first try to the
  // start of the second: 384001 is too far, and 384000 below still counts.
  EXPECT_TRUE(Cleanup(slow, Episode()).marksOf(Kind::retake).empty());
  Spoken quick =
      spokenOf({word("go", 0, 100), word("home", 100, 200), word("go", 384000, 384100), word("home", 384100, 384200)});
  EXPECT_EQ(Cleanup(quick, Episode()).marksOf(Kind::retake).size(), 1u);
}

TEST(Cleanup, MarksTheSentenceBeforeASpokenCue) {
  Spoken spoken = said({"Hello.", "I", "went", "there.", "Let", "me", "try", "that", "again.", "I", "went", "home."});
  Cleanup cleanup(spoken, Episode());
  auto retakes = cleanup.marksOf(Kind::retake);
  ASSERT_EQ(retakes.size(), 1u);
  // The cue is words 4 to 8 and the sentence before it words 1 to 3. "Hello." closes a sentence of
  // its own, so word 0 stays. One mark spans both, so a single cut removes the failed sentence
  // together with the cue.
  EXPECT_EQ(retakes[0].words, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(retakes[0].start, spoken.words[1].start);
  EXPECT_EQ(retakes[0].end, spoken.words[8].end);
  EXPECT_EQ(retakes[0].cut, spoken.timeline.cutOrder({1, 8}));

  // The record screen's mark just before the cue finds the same sentence: reported once.
  Cleanup both(spoken, withMarks({Mark{id("m_1"), Mark::Kind::retake, spoken.words[4].start}}));
  EXPECT_EQ(both.marksOf(Kind::retake), retakes);
  // A recorded retake elsewhere stays, covering its sentence.
  Cleanup other(spoken, withMarks({Mark{id("m_1"), Mark::Kind::retake, spoken.words[1].start}}));
  auto found = other.marksOf(Kind::retake);
  ASSERT_EQ(found.size(), 2u);
  // The mark sits at the start of word 1, so the sentence before it is "Hello.", word 0 alone. It
  // starts earlier than the cue's retake and therefore comes first.
  EXPECT_EQ(found[0].words, (std::vector<std::size_t>{0}));
  EXPECT_EQ(found[0].cut, spoken.timeline.cutOrder({0, 0}));
}

TEST(Cleanup, ACueAtTheStartCoversItselfAndACueAcrossTakesNothing) {
  Cleanup first(said({"Let", "me", "start", "over", "now"}), Episode());
  ASSERT_EQ(first.marksOf(Kind::retake).size(), 1u);
  // No sentence stands before the cue, so only its own four words are covered and "now" stays.
  EXPECT_EQ(first.marksOf(Kind::retake)[0].words, (std::vector<std::size_t>{0, 1, 2, 3}));

  Transcripts transcripts{{id("s_a"), Transcript("en", spaced({"so", "let", "me"}))},
                          {id("s_b"), Transcript("en", spaced({"start", "over"}))}};
  Episode e = episode({track("t_a")}, {take("k_a", "s_a", "t_a", 0), take("k_b", "s_b", "t_a", 100000)});
  // The words of the cue are there in order, but "let me" ends one take and "start over" opens the
  // next, so they do not join into a cue.
  EXPECT_TRUE(Cleanup(Spoken(e, transcripts), Episode()).marksOf(Kind::retake).empty());
}

TEST(Cleanup, OrdersMarksByStartThenKind) {
  // A cough and a filler starting together, a laugh, and a marker at the laugh's start.
  Spoken spoken = spokenOf(
      {word("um", 0, 9600), sound("cough", 0, 9600), word("yes", 14400, 24000), sound("laughs", 28800, 38400)});
  Cleanup cleanup(spoken, withMarks({Mark{id("m_1"), Mark::Kind::marker, 28800}}));
  // Marks that start on the same frame are ordered by kind: cough before filler at 0, marker
  // before laugh at 28800.
  EXPECT_EQ(kinds(cleanup), (std::vector<Kind>{Kind::cough, Kind::filler, Kind::marker, Kind::laugh}));
  // The cough and the filler overlap each other too closely to be cut cleanly; neither the laugh nor
  // the marker carries a cut.
  for (const auto& mark : cleanup.marks) EXPECT_EQ(mark.cut, std::nullopt) << toString(mark.kind);
  EXPECT_TRUE(cleanup.cuts().empty());
}

TEST(Cleanup, CutsACoughAndAFillerCleanly) {
  Spoken spoken = spokenOf(
      {word("so", 0, 9600), sound("[cough]", 14400, 24000), word("uh", 33600, 43200), word("yes", 48000, 57600)});
  Cleanup cleanup(spoken, Episode());
  // Each cut runs to the middle of the gaps around its word: (9600 + 14400) / 2 = 12000 and (24000
  // + 33600) / 2 = 28800 for the cough, then (43200 + 48000) / 2 = 45600 behind the filler.
  EXPECT_EQ(cleanup.marks, (std::vector<Cleanup::Mark>{
                               {Kind::cough, {1}, 14400, 24000, Cut{12000, 28800}},
                               {Kind::filler, {2}, 33600, 43200, Cut{28800, 45600}},
                           }));
  // The two cuts touch at 28800 and are still listed separately.
  EXPECT_EQ(cleanup.cuts(), (std::vector<Cut>{{12000, 28800}, {28800, 45600}}));
  EXPECT_EQ(cleanupKind("filler"), Kind::filler);
  EXPECT_EQ(cleanupKind("Filler"), std::nullopt);
}

// spokenOf labels its transcript "en", so this also shows Turkish cues being found under an
// English label.
TEST(Cleanup, FindsTurkishCuesAndRepeats) {
  Spoken spoken =
      said({"Bugün", "hava", "güzel.", "Baştan", "alayım.", "Bugün", "hava", "şey", "bugün", "hava", "çok", "güzel."});
  Cleanup cleanup(spoken, Episode());
  auto retakes = cleanup.marksOf(Kind::retake);
  ASSERT_EQ(retakes.size(), 2u);
  // Words 3 and 4 are the cue, and the sentence before it, words 0 to 2, goes with them.
  EXPECT_EQ(retakes[0].words, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  // Words 5 and 6 return as 8 and 9, with "şey" between them passed over like a hesitation.
  EXPECT_EQ(retakes[1].words, (std::vector<std::size_t>{5, 6, 7}));
}

}  // namespace cleanup_tests
