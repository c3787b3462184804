// The search in what was said: quotes and frames of hits, the limits per episode and in all,
// folding of case and accents (checked against an ICU collator search at primary strength over a
// generated corpus), offsets past characters outside the basic plane, and the index kept up to
// date from packages (cuts and sounds, edits, packages gone, packages that read to nothing).
#include "HomeTesting.hpp"
#include "SaidIndex.hpp"

#include <QRandomGenerator>
#include <QTextBoundaryFinder>
#include <ostream>
#include <gtest/gtest.h>
#include <unicode/ucol.h>
#include <unicode/usearch.h>

namespace Corvane {
// Hits as a failed comparison shows them.
inline void PrintTo(const SaidIndex::Hit& hit, std::ostream* out) {
  *out << hit.url.fileName().toStdString() << " " << hit.frame << " \"" << hit.quote.toStdString() << "\"";
}
}  // namespace Corvane

namespace said_index {

using namespace Corvane;
using namespace Qt::StringLiterals;
using HomeTesting::second;
using Hit = SaidIndex::Hit;
namespace fs = std::filesystem;

const QLocale english(QLocale::English, QLocale::UnitedStates);

// An entry of these words, the n-th word at frame n * 1000.
std::shared_ptr<const SaidIndex::Entry> words(const QString& text, std::int64_t modified = 1) {
  std::vector<std::pair<QString, std::int64_t>> list;
  for (const auto& word : text.split(u' ', Qt::SkipEmptyParts)) list.emplace_back(word, std::ssize(list) * 1000);
  return std::make_shared<const SaidIndex::Entry>(*SaidIndex::entry(list, modified));
}

QUrl package(int n) { return QUrl::fromLocalFile(u"/library/e%1.corvane"_s.arg(n)); }

std::vector<Hit> search(const SaidIndex& index, const QString& query, int perEpisode = 3, int most = 12) {
  std::vector<QUrl> urls;
  for (const auto& [url, entry] : index.entries) urls.push_back(url);
  return index.hits(query, urls, english, perEpisode, most);
}

TEST(SaidIndex, QuotesTheWordsAroundAMatchWithEllipsesWhereWordsAreLeftOut) {
  SaidIndex index;
  index.entries[package(1)] = words(u"one two three four five six seven eight nine ten eleven twelve"_s);
  struct Case {
    QString query;
    std::vector<Hit> hits;
  };
  const QString dots = QString(QChar(0x2026));
  const Case cases[] = {
      {u" tw "_s, {}},                                                                    // too short once trimmed
      {u"four"_s, {{package(1), u"one two three four five six seven eight nine"_s + dots, 3000}}},
      {u"ive"_s, {{package(1), dots + u"two three four five six seven eight nine ten"_s + dots, 4000}}},
      {u"elve"_s, {{package(1), dots + u"nine ten eleven twelve"_s, 11000}}},
      {u"en elev"_s, {{package(1), dots + u"seven eight nine ten eleven twelve"_s, 9000}}},  // the first word's frame
      {u"\n  THREE four\t"_s, {{package(1), u"one two three four five six seven eight nine"_s + dots, 2000}}},
      {u"thirteen"_s, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(search(index, c.query), c.hits) << c.query.toStdString();
}

TEST(SaidIndex, StopsAtThreeHitsInAnEpisodeAndTwelveInAll) {
  SaidIndex index;
  for (int n = 1; n <= 5; ++n) index.entries[package(n)] = words(u"yes no yes no yes no yes"_s);
  const auto hits = search(index, u"yes"_s);
  ASSERT_EQ(hits.size(), 12u);
  for (std::size_t i = 0; i < hits.size(); ++i) {
    EXPECT_EQ(hits[i].url, package(static_cast<int>(i / 3) + 1));
    EXPECT_EQ(hits[i].frame, static_cast<std::int64_t>(i % 3) * 2000);
  }
  // A hit that ends an episode is its last; the next search begins after the matched words.
  index.entries.clear();
  index.entries[package(1)] = words(u"aaaa aaaa"_s);
  const auto overlapping = search(index, u"aaa aa"_s);
  ASSERT_EQ(overlapping.size(), 1u);
  EXPECT_EQ(overlapping[0].frame, 0);
  EXPECT_TRUE(search(index, u"aaa"_s, 0).empty());
}

TEST(SaidIndex, IgnoresCaseAndAccentsBothWaysAndCountsOffsetsInUtf16) {
  SaidIndex index;
  // U+10400 and U+10428 are one Deseret letter in its two cases, outside the basic plane.
  index.entries[package(1)] = words(u"Un CAFÉ \U00010400\U00010401x crème naïve \U0001F600smile fin"_s);
  const auto entry = index.entries[package(1)];
  EXPECT_EQ(entry->starts, (std::vector<std::int32_t>{0, 3, 8, 14, 20, 26, 34}));
  EXPECT_EQ(entry->word(2), u"\U00010400\U00010401x"_s);
  struct Case {
    QString query;
    std::int64_t frame;
  };
  const Case cases[] = {
      {u"cafe"_s, 1000},       {u"Café"_s, 1000},  {u"cAfÉ"_s, 1000},          {u"CREME"_s, 3000},
      {u"naive"_s, 4000},      {u"NAÏVE"_s, 4000}, {u"\U00010428\U00010429X"_s, 2000},
      {u"\U0001F600SMI"_s, 5000}, {u"ile fi"_s, 5000},
  };
  for (const auto& c : cases) {
    const auto hits = search(index, c.query);
    ASSERT_EQ(hits.size(), 1u) << c.query.toStdString();
    EXPECT_EQ(hits[0].frame, c.frame) << c.query.toStdString();
  }
  EXPECT_EQ(search(index, u"naïve"_s)[0].quote, QChar(0x2026) + u"CAFÉ \U00010400\U00010401x crème naïve \U0001F600smile fin"_s);
}

// The hits an ICU collator search at primary strength finds with the same rules for quotes and
// limits: the reference for the folded search.
std::vector<Hit> collatorHits(const SaidIndex& index, const QString& query, const std::vector<QUrl>& urls) {
  std::vector<Hit> found;
  const QString trimmed = query.trimmed();
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = ucol_open("en_US", &status);
  ucol_setStrength(collator, UCOL_PRIMARY);
  for (const QUrl& url : urls) {
    if (found.size() >= 12) break;
    const auto& entry = *index.entries.at(url);
    UStringSearch* search = usearch_openFromCollator(reinterpret_cast<const UChar*>(trimmed.utf16()),
                                                     static_cast<int32_t>(trimmed.size()),
                                                     reinterpret_cast<const UChar*>(entry.text.utf16()),
                                                     static_cast<int32_t>(entry.text.size()), collator, nullptr, &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    int32_t offset = 0;
    for (int inEpisode = 0; inEpisode < 3 && found.size() < 12; ++inEpisode) {
      const int32_t at = usearch_following(search, offset, &status);
      if (at == USEARCH_DONE) break;
      const int32_t end = at + usearch_getMatchedLength(search) - 1;
      const auto wordAt = [&entry](int32_t unit) {
        return static_cast<std::size_t>(std::upper_bound(entry.starts.begin(), entry.starts.end(), unit) -
                                        entry.starts.begin()) - 1;
      };
      const std::size_t first = wordAt(at), last = wordAt(end);
      const std::size_t from = first >= 3 ? first - 3 : 0, to = std::min(last + 5, entry.count() - 1);
      QString quote = entry.words(from, to);
      if (from > 0) quote.prepend(QChar(0x2026));
      if (to + 1 < entry.count()) quote.append(QChar(0x2026));
      found.push_back({url, quote, entry.frames[first]});
      if (last + 1 >= entry.count()) break;
      offset = entry.starts[last + 1];
    }
    usearch_close(search);
  }
  ucol_close(collator);
  return found;
}

TEST(SaidIndex, FindsWhatACollatorSearchAtPrimaryStrengthFinds) {
  // Letters with and without accents in both cases, a Deseret pair outside the basic plane and
  // an emoji; words drawn from them at random, queries cut from the text and changed in case
  // and accents, or made up.
  const QStringList plain = {u"a"_s, u"e"_s, u"i"_s, u"o"_s, u"u"_s, u"n"_s, u"c"_s, u"s"_s, u"t"_s, u"r"_s, u"l"_s};
  const QHash<QString, QStringList> accented = {
      {u"a"_s, {u"á"_s, u"à"_s, u"ä"_s, u"â"_s}}, {u"e"_s, {u"é"_s, u"è"_s, u"ë"_s, u"ê"_s}},
      {u"i"_s, {u"í"_s, u"ï"_s}},                 {u"o"_s, {u"ó"_s, u"ö"_s, u"ô"_s}},
      {u"u"_s, {u"ú"_s, u"ü"_s}},                 {u"n"_s, {u"ñ"_s}},
      {u"c"_s, {u"ç"_s}},
  };
  QRandomGenerator random(20261219);
  const auto pick = [&random](const QStringList& list) { return list[random.bounded(static_cast<int>(list.size()))]; };
  const auto letter = [&] {
    const int kind = random.bounded(20);
    if (kind == 0) return random.bounded(2) ? u"\U00010400"_s : u"\U00010428"_s;
    if (kind == 1) return u"\U0001F600"_s;
    QString base = pick(plain);
    if (accented.contains(base) && random.bounded(3) == 0) base = pick(accented[base]);
    return random.bounded(4) == 0 ? base.toUpper() : base;
  };
  const auto wordMade = [&] {
    QString word;
    for (int i = 0, n = 1 + random.bounded(6); i < n; ++i) word += letter();
    return word;
  };
  // Case and accents changed at random, letter by letter.
  const auto changed = [&](const QString& text) {
    QString out;
    for (const char32_t c : text.toUcs4()) {
      QString one = QString::fromUcs4(&c, 1);
      if (c == 0x10400 || c == 0x10428) {
        one = random.bounded(2) ? u"\U00010400"_s : u"\U00010428"_s;
      } else {
        const QString lower = one.toLower().normalized(QString::NormalizationForm_D).left(1);
        if (accented.contains(lower) && random.bounded(2)) one = random.bounded(2) ? lower : pick(accented[lower]);
        one = random.bounded(2) ? one.toUpper() : one.toLower();
      }
      out += one;
    }
    return out;
  };

  SaidIndex index;
  std::vector<QUrl> urls;
  for (int n = 1; n <= 20; ++n) {
    QStringList text;
    for (int i = 0; i < 200; ++i) text << wordMade();
    index.entries[package(n)] = words(text.join(u' '));
    urls.push_back(package(n));
  }
  int compared = 0, withHits = 0;
  for (int q = 0; q < 400; ++q) {
    QString query;
    if (q % 5 == 4) {
      query = wordMade() + wordMade() + wordMade();
    } else {
      const QString& text = index.entries[urls[static_cast<std::size_t>(random.bounded(20))]]->text;
      const int from = random.bounded(static_cast<int>(text.size()) - 12);
      query = text.mid(from, 3 + random.bounded(10));
      // A cut through a surrogate pair is no query anyone types.
      if (query.front().isLowSurrogate() || query.back().isHighSurrogate()) continue;
      query = changed(query);
    }
    // Queries under three characters find nothing by rule; the collator has no such rule.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, query.trimmed());
    int characters = 0;
    while (graphemes.toNextBoundary() != -1) ++characters;
    if (characters < 3) continue;
    const auto folded = index.hits(query, urls, english, 3, 12);
    EXPECT_EQ(folded, collatorHits(index, query, urls)) << query.toStdString();
    ++compared;
    if (!folded.empty()) ++withHits;
  }
  // The corpus must exercise both outcomes to mean anything.
  EXPECT_GT(compared, 300);
  EXPECT_GT(withHits, 200);
  EXPECT_LT(withHits, compared);
}

struct Packages : testing::Test, HomeTesting::Library {};

TEST_F(Packages, IndexesTheWordsStillHeardAtTheirEditedFrames) {
  // "cut" and "words" lie in a cut of two seconds; "[laughs]" is a sound.
  const auto words = HomeTesting::spoken(HomeTesting::split("we keep the cut words and [laughs] then more"));
  write("a", HomeTesting::episode("A", 10, 60, {{3 * second, 5 * second}}), words, 100);
  const auto entry = SaidIndex::read(url("a"), 100);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->text, u"we keep the and then more"_s);
  EXPECT_EQ(entry->frames, (std::vector<std::int64_t>{0, second, 2 * second, 3 * second, 5 * second, 6 * second}));
  EXPECT_EQ(entry->modified, 100);
  SaidIndex index;
  index = index.updated({{url("a"), 100}}).index;
  EXPECT_TRUE(search(index, u"cut words"_s).empty());
  EXPECT_TRUE(search(index, u"laughs"_s).empty());
  EXPECT_EQ(search(index, u"the and"_s), (std::vector<Hit>{{url("a"), u"we keep the and then more"_s, 2 * second}}));
}

TEST_F(Packages, UpdatesReadOnlyWhatChangedAndForgetWhatWentAway) {
  write("a", HomeTesting::episode("A", 10, 60), HomeTesting::spoken({"first", "version"}), 100);
  write("b", HomeTesting::episode("B", 20, 60), HomeTesting::spoken({"other", "episode"}), 100);
  write("c", HomeTesting::episode("C", 30, 60), {}, 100);
  SaidIndex index = SaidIndex().updated({{url("a"), 100}, {url("b"), 100}, {url("c"), 100}}).index;
  EXPECT_EQ(index.entries.size(), 2u);
  EXPECT_EQ(index.unread, (std::map<QUrl, std::int64_t>{{url("c"), 100}}));

  // An edit rewrites "a" with a new time; "c" gets a transcript but keeps its time, so it is not
  // read again (and is found once its time changes); "b" leaves the list.
  write("a", HomeTesting::episode("A", 10, 60), HomeTesting::spoken({"second", "version"}), 200);
  const VezuveVor::EpisodePackage c{path("c")};
  const auto episodeC = c.read();
  ASSERT_TRUE(episodeC);
  ASSERT_TRUE(c.write(VezuveVor::Transcript("en", HomeTesting::spoken({"late", "words"})), episodeC->sources.at(0).id));
  index = index.updated({{url("a"), 200}, {url("c"), 100}}).index;
  EXPECT_EQ(index.entries.size(), 1u);
  EXPECT_EQ(index.entries.at(url("a"))->text, u"second version"_s);
  EXPECT_TRUE(search(index, u"first"_s).empty());
  EXPECT_TRUE(search(index, u"late"_s).empty());
  index = index.updated({{url("a"), 200}, {url("c"), 300}}).index;
  EXPECT_EQ(search(index, u"late"_s).size(), 1u);
  EXPECT_TRUE(index.unread.empty());

  // A package that went, or cannot be read, has no entry; a cancelled update keeps nothing new.
  fs::remove_all(path("a"));
  index = index.updated({{url("a"), 400}, {url("c"), 300}}).index;
  EXPECT_EQ(index.entries.count(url("a")), 0u);
  const std::atomic<bool> cancelled{true};
  EXPECT_TRUE(SaidIndex().updated({{url("c"), 300}}, &cancelled).index.entries.empty());
}

// An update tells whether its index differs from the one it began from, so the home model keeps
// the old one without comparing them; an unchanged index holds the very same entries.
TEST_F(Packages, AnUpdateTellsWhetherItChangedTheIndex) {
  write("a", HomeTesting::episode("A", 10, 60), HomeTesting::spoken({"first", "version"}), 100);
  write("b", HomeTesting::episode("B", 20, 60), HomeTesting::spoken({"other", "episode"}), 100);
  write("c", HomeTesting::episode("C", 30, 60), {}, 100);
  const std::vector<SaidIndex::Package> listed{{url("a"), 100}, {url("b"), 100}, {url("c"), 100}};
  const auto first = SaidIndex().updated(listed);
  EXPECT_TRUE(first.changed);
  const SaidIndex& index = first.index;
  ASSERT_EQ(index.entries.size(), 2u);
  ASSERT_EQ(index.unread.size(), 1u);

  const std::atomic<bool> cancelled{true};
  const struct {
    const char* what;
    std::vector<SaidIndex::Package> packages;
    bool cancel;
    bool changed;
  } cases[] = {
      {"the same packages", listed, false, false},
      {"in another order", {{url("c"), 100}, {url("b"), 100}, {url("a"), 100}}, false, false},
      {"one edited", {{url("a"), 200}, {url("b"), 100}, {url("c"), 100}}, false, true},
      {"one read gone from the list", {{url("a"), 100}, {url("c"), 100}}, false, true},
      {"the unread one gone from the list", {{url("a"), 100}, {url("b"), 100}}, false, true},
      {"the unread one at a new time, still unread", {{url("a"), 100}, {url("b"), 100}, {url("c"), 300}}, false, true},
      {"a new package that cannot be read", {{url("a"), 100}, {url("b"), 100}, {url("c"), 100}, {url("d"), 100}}, false,
       true},
      {"cancelled over the same packages", listed, true, false},
      {"cancelled with one gone from the list", {{url("a"), 100}, {url("c"), 100}}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto update = index.updated(c.packages, c.cancel ? &cancelled : nullptr);
    EXPECT_EQ(update.changed, c.changed);
    if (!c.changed) {
      EXPECT_EQ(update.index.entries, index.entries);
      EXPECT_EQ(update.index.unread, index.unread);
    }
  }
}

}  // namespace

#ifdef STAGETOOL
#include <QProcess>

namespace said_index {

TEST_F(Packages, TheCommandLinePrintsTheHitsAsTheHomePageFindsThem) {
  setup.add(u"Night Shift"_s, StudioSetup::People::solo);
  write("old", HomeTesting::episode("Old", 100, 60), HomeTesting::spoken(HomeTesting::split("we said Night owls")), 100);
  write("new", HomeTesting::episode("New", 200, 90),
        HomeTesting::spoken(HomeTesting::split("one two three four five six seven eight nine ten night owls"), 61 * second),
        100);
  setup.claim(u"old.corvane"_s);
  setup.claim(u"new.corvane"_s);
  QProcess tool;
  tool.start(QStringLiteral(STAGETOOL), {u"said"_s, u"--home"_s, dir.path(), u"NIGHT owl"_s});
  ASSERT_TRUE(tool.waitForFinished(60'000));
  EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  const QString dots = QString(QChar(0x2026));
  EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()),
            u"new.corvane\t1:11\t"_s + dots + u"eight nine ten night owls\n"_s +
                u"old.corvane\t0:02\twe said Night owls\n"_s);
  // Too short a query finds nothing; a query is needed.
  tool.start(QStringLiteral(STAGETOOL), {u"said"_s, u"--home"_s, dir.path(), u"ow"_s});
  ASSERT_TRUE(tool.waitForFinished(60'000));
  EXPECT_EQ(tool.exitCode(), 0);
  EXPECT_TRUE(tool.readAllStandardOutput().isEmpty());
  tool.start(QStringLiteral(STAGETOOL), {u"said"_s, u"--home"_s, dir.path()});
  ASSERT_TRUE(tool.waitForFinished(60'000));
  EXPECT_EQ(tool.exitCode(), 2);
}

}  // namespace
#endif
