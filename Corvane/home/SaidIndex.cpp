/*
 * Keeps the spoken words of each episode as one searchable text and finds a query in it, giving a
 * quote and the frame where it was said. An update makes a new index from the old one: unchanged
 * packages are carried over, the others are read by a few threads. A search looks through folded
 * text, turns the match back into word numbers, and takes the quote from the original text by
 * those numbers. Both kinds of work share a cancel flag, looked at before each package or episode.
 */
#include "SaidIndex.hpp"

#include "SaidFolding.hpp"

#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/time/TimeMap.hpp"
#include "VezuveVor/words/Spoken.hpp"

#include <algorithm>
#include <cstring>
#include <thread>

namespace Corvane {

namespace {

// A null flag means the work cannot be stopped. Relaxed order is enough, as the flag guards no
// other data.
bool stoppedBy(SaidIndex::Cancelled cancelled) { return cancelled && cancelled->load(std::memory_order_relaxed); }

// The first offset at or after `from` where `needle` starts in `text`; npos when none. memmem
// over the bytes, skipping places that fall between two code units.
std::size_t findIn(std::u16string_view text, std::u16string_view needle, std::size_t from) {
  const auto* bytes = reinterpret_cast<const char*>(text.data());
  const std::size_t size = text.size() * 2, length = needle.size() * 2;
  std::size_t at = from * 2;
  while (at + length <= size) {
    const void* found = ::memmem(bytes + at, size - at, needle.data(), length);
    if (!found) return std::u16string_view::npos;
    const auto offset = static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
    // In little-endian bytes "a" is 61 00, which also appears at offset 1 of U+6100 U+6200 (00 61
    // 00 62). Such an odd offset is no match, and the search goes on one byte later.
    if (offset % 2 == 0) return offset / 2;
    at = offset + 1;
  }
  return std::u16string_view::npos;
}

// The last word that starts at or before `offset`.
std::size_t lastWordAt(const std::vector<std::int32_t>& starts, std::size_t offset) {
  // With starts {0, 6, 12}, offset 7 gives word 1, and so does offset 11, the space after it. The
  // first start must not lie past the offset, or the subtraction wraps; entries start at 0.
  const auto after = std::upper_bound(starts.begin(), starts.end(), static_cast<std::int32_t>(offset));
  return static_cast<std::size_t>(after - starts.begin()) - 1;
}

}  // namespace

QString SaidIndex::Entry::word(std::size_t index) const { return words(index, index); }

QString SaidIndex::Entry::words(std::size_t first, std::size_t last) const {
  const qsizetype from = starts[first];
  // The next word's start less one leaves out the space between them; the last word runs to the
  // end of the text.
  const qsizetype to = last + 1 < starts.size() ? starts[last + 1] - 1 : text.size();
  return text.mid(from, to - from);
}

QString SaidIndex::Hit::id() const { return url.path() + u'#' + QString::number(frame); }

std::optional<SaidIndex::Entry> SaidIndex::entry(const std::vector<std::pair<QString, std::int64_t>>& words,
                                                 std::int64_t modified) {
  // No entry is made without words, so the last word's index can be taken as the count less one in
  // a search.
  if (words.empty()) return std::nullopt;
  Entry made;
  made.modified = modified;
  made.starts.reserve(words.size());
  made.frames.reserve(words.size());
  made.foldedStarts.reserve(words.size());
  for (const auto& [text, frame] : words) {
    // One test adds the space to both texts, which keeps their words in step.
    if (!made.text.isEmpty()) {
      made.text += u' ';
      made.folded += u' ';
    }
    made.starts.push_back(static_cast<std::int32_t>(made.text.size()));
    // Folding can change a word's length, so each text needs its own starts: "Straße ist" has its
    // second word at 7, but "strasse ist" at 8.
    made.foldedStarts.push_back(static_cast<std::int32_t>(made.folded.size()));
    made.text += text;
    made.folded += SaidFolding::folded(text);
    made.frames.push_back(frame);
  }
  return made;
}

std::optional<SaidIndex::Entry> SaidIndex::read(const QUrl& url, std::int64_t modified) {
  const VezuveVor::EpisodePackage package{url.toLocalFile().toStdString()};
  const auto episode = package.read();
  // Nothing comes back when the package does not read, has no transcripts, or has no words left;
  // updated() then notes its time as unread.
  if (!episode) return std::nullopt;
  std::vector<VezuveVor::EntityID> sources;
  for (const auto& source : episode->sources) sources.push_back(source.id);
  VezuveVor::Transcripts transcripts;
  for (auto& [source, transcript] : package.readTranscripts(sources)) transcripts.emplace(source, std::move(transcript));
  if (transcripts.empty()) return std::nullopt;
  const VezuveVor::Spoken spoken(*episode, transcripts);
  const VezuveVor::TimeMap map(episode->cuts);
  std::vector<std::pair<QString, std::int64_t>> words;
  words.reserve(spoken.words.size());
  for (const auto& word : spoken.words) {
    // Words that start inside a cut are not in the edited episode, so they cannot be found.
    if (word.kind != VezuveVor::Transcript::Word::Kind::word || map.isCut(word.start)) continue;
    // The frame is stored in edited time, after the cuts are taken out.
    words.emplace_back(QString::fromStdString(word.text), map.edited(word.start));
  }
  return entry(words, modified);
}

SaidIndex::Update SaidIndex::updated(const std::vector<Package>& packages, Cancelled cancelled) const {
  Update update;
  SaidIndex& next = update.index;
  std::vector<Package> toRead;
  for (const auto& [url, modified] : packages) {
    // The same modified time means the entry still holds. The new index shares it through the
    // pointer, with no copy of the text.
    if (const auto kept = entries.find(url); kept != entries.end() && kept->second->modified == modified) {
      next.entries.emplace(url, kept->second);
    } else if (const auto tried = unread.find(url); tried != unread.end() && tried->second == modified) {
      // A package that gave nothing is not tried again until its modified time differs.
      next.unread.emplace(url, modified);
    } else {
      toRead.emplace_back(url, modified);
    }
  }

  // Reading is mostly decoding transcripts: a few packages at once.
  std::vector<std::optional<Entry>> read(toRead.size());
  std::atomic<std::size_t> nextPackage{0};
  const auto work = [&] {
    // fetch_add hands each number to one thread, so each slot has a single writer and needs no
    // lock.
    for (std::size_t i; (i = nextPackage.fetch_add(1)) < toRead.size() && !stoppedBy(cancelled);)
      read[i] = SaidIndex::read(toRead[i].first, toRead[i].second);
  };
  // The calling thread works too: ten packages on eight cores give min(10, 8, 4) - 1 = 3 helpers.
  // With nothing to read it is 0 - 0, which avoids wrapping below zero.
  const std::size_t helpers =
      std::min<std::size_t>({toRead.size(), std::max(1u, std::thread::hardware_concurrency()), 4}) - (toRead.empty() ? 0 : 1);
  {
    // The threads join when this block ends, so the results are complete before they are looked at
    // below.
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
    work();
  }
  // What was kept is a part of this index, so its size alone tells whether anything was left
  // out; each package read anew is a new entry or a new unread time.
  const bool leftOut = next.entries.size() != entries.size() || next.unread.size() != unread.size();
  // Packages read in this round are dropped, even finished ones. They stand in neither map of the
  // new index, so the next update reads them again.
  if (stoppedBy(cancelled)) {
    update.changed = leftOut;
    return update;
  }
  for (std::size_t i = 0; i < toRead.size(); ++i) {
    if (read[i])
      next.entries.insert_or_assign(toRead[i].first, std::make_shared<const Entry>(std::move(*read[i])));
    else
      next.unread.insert_or_assign(toRead[i].first, toRead[i].second);
  }
  update.changed = leftOut || !toRead.empty();
  return update;
}

std::vector<SaidIndex::Hit> SaidIndex::hits(const QString& query, const std::vector<QUrl>& urls, const QLocale&,
                                            int perEpisode, int most, Cancelled cancelled) const {
  std::vector<Hit> found;
  const QString trimmed = query.trimmed();
  // Counted as people see characters, so a letter with its accent is one and "né" is too short.
  if (SaidFolding::characters(trimmed) < 3 || perEpisode <= 0 || most <= 0) return found;
  // The index is folded once for every reader, so the query is folded the same way whatever the
  // locale (a Turkic dotless i stays apart from i, as its collation keeps it).
  const std::u16string needle = SaidFolding::folded(trimmed);
  if (needle.empty()) return found;

  // Each episode's hits are found on their own, a few episodes at a time, and taken in order.
  const auto episodeHits = [&](const QUrl& url) {
    std::vector<Hit> hits;
    const auto listed = entries.find(url);
    // An episode that is not in the index has no hits.
    if (listed == entries.end()) return hits;
    const Entry& entry = *listed->second;
    const std::u16string_view text = entry.folded;
    std::size_t offset = 0;
    for (int inEpisode = 0; inEpisode < perEpisode && std::ssize(hits) < most; ++inEpisode) {
      const std::size_t at = findIn(text, needle, offset);
      if (at == std::u16string_view::npos) break;
      // The match may begin and end inside words; the quote is built from the whole words it
      // touches.
      const std::size_t first = lastWordAt(entry.foldedStarts, at);
      const std::size_t last = lastWordAt(entry.foldedStarts, at + needle.size() - 1);
      // Three words before and five after, held to the episode's ends: a match on word 1 starts
      // the quote at word 0, one on word 5 at word 2.
      const std::size_t from = first >= 3 ? first - 3 : 0;
      const std::size_t to = std::min(last + 5, entry.count() - 1);
      QString quote = entry.words(from, to);
      // An ellipsis marks a side where the episode has more words than the quote.
      if (from > 0) quote.prepend(QChar(0x2026));
      if (to + 1 < entry.count()) quote.append(QChar(0x2026));
      // The frame is that of the first word matched, not of the first word quoted.
      hits.push_back({url, std::move(quote), entry.frames[first]});
      if (last + 1 >= entry.count()) break;
      // Goes on from the word after the match, so "ana" hits "banana" once, not twice.
      offset = static_cast<std::size_t>(entry.foldedStarts[last + 1]);
    }
    return hits;
  };
  // One slot for each episode keeps the order of the urls, whichever thread finishes first.
  std::vector<std::vector<Hit>> perUrl(urls.size());
  std::atomic<std::size_t> nextUrl{0};
  const auto work = [&] {
    for (std::size_t i; (i = nextUrl.fetch_add(1)) < urls.size() && !stoppedBy(cancelled);) perUrl[i] = episodeHits(urls[i]);
  };
  const std::size_t helpers =
      urls.size() < 2 ? 0 : std::min<std::size_t>({urls.size(), std::max(1u, std::thread::hardware_concurrency()), 4}) - 1;
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
    work();
  }
  // A stopped search gives nothing rather than the hits of some episodes.
  if (stoppedBy(cancelled)) return {};
  for (auto& hits : perUrl)
    for (auto& hit : hits) {
      // Each episode was limited on its own, so the total is cut here: three episodes with two
      // hits each and a most of 5 lose the sixth.
      if (std::ssize(found) >= most) return found;
      found.push_back(std::move(hit));
    }
  return found;
}

}  // namespace Corvane
