/*
 * Lays the words heard in a stretch of a recording out as caption pages and tells what to show at
 * a given time. The words come either from a reading, with times mapped through its cuts and
 * counted from editedStart, or from a plain list of timed words, and both ways end in pagesOf.
 * Pages hold index ranges into words, and the lookups and the subtitle output rely on that, so a
 * change to words or length calls for new pages.
 */
#include "VezuveVor/words/MomentWords.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "VezuveVor/base/Text.hpp"

namespace VezuveVor {
namespace {

constexpr std::size_t hookWords = 14;
constexpr std::size_t lastWords = 6;

bool timedEndsSentence(std::string_view text) {
  if (text.empty()) return false;
  // Steps back over UTF-8 continuation bytes to the lead byte of the last character. The ellipsis
  // takes three bytes, so looking at the final byte alone would miss it.
  std::size_t at = text.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  char32_t last = Text::firstScalar(text.substr(at));
  return last == U'.' || last == U'!' || last == U'?' || last == U'\u2026';
}

std::string joinedTexts(std::span<const MomentWords::Word> words) {
  return Text::joined(words, " ", [](const MomentWords::Word& word) -> const std::string& { return word.text; });
}

}  // namespace

std::vector<MomentWords::Page> MomentWords::pagesOf(const std::vector<Word>& words, std::int64_t length) {
  std::vector<Page> pages;
  const std::size_t n = words.size();
  for (std::size_t i = 0; i < n;) {
    // Each word counts its characters plus one for the space. The word that takes size past
    // pageSize still belongs to the page, so a page has at least one word and the loop moves on.
    // The j == n - 1 test must come before the look at words[j + 1], which would otherwise read
    // past the end.
    std::size_t size = 0;
    std::size_t j = i;
    for (;; ++j) {
      size += Text::graphemeCount(words[j].text) + 1;
      if (words[j].endsSentence || size > pageSize || j == n - 1 || j - i + 1 == pageWords ||
          words[j + 1].turn != words[j].turn)
        break;
    }
    // Where voices overlap, a page's first word may begin before the page before it has shown
    // all of its own: the page waits until that one's last word is begun.
    std::int64_t from = 0;
    if (!pages.empty()) {
      const Page& before = pages.back();
      from = std::max({words[i].start, before.from, words[before.words.upper - 1].start});
    }
    pages.push_back(Page{{i, j + 1}, from, 0});
    i = j + 1;
  }
  // A page stays up until the next one begins and the last until length, so there are no gaps
  // between pages.
  for (std::size_t p = 0; p < pages.size(); ++p) pages[p].until = p + 1 < pages.size() ? pages[p + 1].from : length;
  return pages;
}

std::optional<MomentWords> MomentWords::of(const Moment& moment, const ProducerReading& reading) {
  // The spoken words' own order: by time, where tracks overlap each voice's sentence kept whole.
  std::vector<const SpokenWord*> heard;
  for (const SpokenWord& word : reading.spoken.words)
    if (word.kind == Transcript::Word::Kind::word && !reading.isCut(word)) heard.push_back(&word);

  std::vector<const SpokenWord*> inside;
  for (const SpokenWord* word : heard)
    if (word->start >= moment.start && word->end <= moment.end) inside.push_back(word);
  if (inside.empty()) return std::nullopt;
  // Words are grouped by voice where tracks overlap, so the first in the list need not start
  // earliest nor the last end latest; hence the search through them all.
  std::int64_t first = inside.front()->start, last = inside.front()->end;
  for (const SpokenWord* word : inside) {
    first = std::min(first, word->start);
    last = std::max(last, word->end);
  }

  // The sound reaches out to the words around, never into them.
  std::int64_t begin = std::max<std::int64_t>(first - lead, 0);
  std::int64_t end = last + tail;
  for (const SpokenWord* word : heard) {
    if (word->end <= first) begin = std::max(begin, word->end);
    if (word->start >= last) end = std::min(end, word->start);
  }

  MomentWords made;
  made.editedStart = reading.map.edited(begin);
  made.length = reading.map.edited(end) - made.editedStart;
  made.raw = RawRange{begin, end};
  // Goes up at each change of track or speaker, which makes pagesOf start a new page there.
  std::size_t turn = 0;
  for (std::size_t i = 0; i < inside.size(); ++i) {
    const SpokenWord& word = *inside[i];
    if (i > 0 && (word.track != inside[i - 1]->track || word.speaker != inside[i - 1]->speaker)) ++turn;
    made.words.push_back(Word{word.text, reading.map.edited(word.start) - made.editedStart,
                              reading.map.edited(word.end) - made.editedStart, word.endsSentence(), turn});
  }
  made.pages = pagesOf(made.words, made.length);
  return made;
}

std::optional<MomentWords> MomentWords::heardIn(const ProducerReading& reading) {
  // A moment from 0 to the largest time takes in every uncut word, so the whole reading goes
  // through the same steps as a part of it.
  Moment whole{EntityID::make('v'),
               0,
               std::numeric_limits<std::int64_t>::max(),
               "",
               std::nullopt,
               true,
               Moment::Behind::cover,
               Moment::Captions::word,
               {Moment::Size::vertical, Moment::Size::square, Moment::Size::wide}};
  return of(whole, reading);
}

// Times past length are pulled back to it. No turn is given, so it is the same for all words and
// page breaks come from sentences and size alone.
MomentWords::MomentWords(std::span<const TimedWord> heard, std::int64_t length) : length(length), raw{0, length} {
  for (const TimedWord& word : heard)
    words.push_back(
        Word{word.text, std::min(word.start, length), std::min(word.end, length), timedEndsSentence(word.text)});
  pages = pagesOf(words, length);
}

std::optional<MomentWords::Shown> MomentWords::shown(std::int64_t at) const {
  // Goes from the back because pages can share a from where voices overlap, and the later one has
  // to win. The first page begins at 0, so nothing is found only for a negative time or when there
  // are no pages.
  for (std::size_t p = pages.size(); p-- > 0;) {
    const Page& page = pages[p];
    if (page.from > at) continue;
    std::size_t said = 0;
    for (std::size_t i = page.words.lower; i < page.words.upper; ++i)
      if (words[i].start <= at) ++said;
    return Shown{p, said};
  }
  return std::nullopt;
}

std::string MomentWords::hook() const {
  std::size_t count = 0;
  while (count < words.size() && count < hookWords) {
    ++count;
    if (words[count - 1].endsSentence) break;
  }
  return joinedTexts(std::span(words).first(count));
}

std::string MomentWords::last() const {
  std::size_t count = std::min(words.size(), lastWords);
  return joinedTexts(std::span(words).last(count));
}

std::string MomentWords::stamp(std::int64_t frames) {
  // frames × 1000 / 48000 per millisecond, worked out without the product so nothing overflows.
  long long f = std::max<std::int64_t>(frames, 0);
  // Parts of a millisecond are dropped: 72047 frames give 1 second and 72047 / 48 = 1500, so 500
  // milliseconds, written 00:00:01,500.
  long long hours = f / 172800000, minutes = f / 2880000 % 60, seconds = f / 48000 % 60, millis = f / 48 % 1000;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld,%03lld", hours, minutes, seconds, millis);
  return buffer;
}

std::string MomentWords::subRip() const {
  std::string out;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const Page& page = pages[p];
    // The first page's from is 0, which may lie before any speech, so its caption starts with its
    // first word instead. Word and page times count from editedStart, which is added back to place
    // them in the edited recording.
    std::int64_t start = editedStart + (p == 0 ? words[page.words.lower].start : page.from);
    std::int64_t end = words[page.words.upper - 1].end + tail;  // a caption lingers 0.4 s
    if (p + 1 < pages.size()) end = std::min(end, pages[p + 1].from);
    out += std::to_string(p + 1) + "\n";
    out += stamp(start) + " --> " + stamp(editedStart + end) + "\n";
    out += joinedTexts(std::span(words).subspan(page.words.lower, page.words.size()));
    out += "\n\n";
  }
  return out;
}

}  // namespace VezuveVor
