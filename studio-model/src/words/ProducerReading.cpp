/*
 * Answers questions about a transcript as it stands after the cuts: its text in pages, phrases
 * found in it, and what could still be removed. Words and marks are stored in raw time, while
 * positions taken and given out are mostly in edited time, with map turning one into the other.
 * The methods that propose cuts return raw spans and leave map as it is, so a proposal takes
 * effect only in a reading built with it.
 */
#include "VezuveVor/words/ProducerReading.hpp"

#include <algorithm>

#include "VezuveVor/words/ProducerClock.hpp"
#include "VezuveVor/base/Text.hpp"

namespace VezuveVor {
namespace {

constexpr std::size_t context = 6;  // words shown either side of a found phrase

// Halves the difference rather than the sum, which could overflow for large times.
std::int64_t middle(std::int64_t start, std::int64_t end) { return start + (end - start) / 2; }

}  // namespace

ProducerReading::ProducerReading(Spoken spoken, Cleanup cleanup, std::vector<Cut> cuts)
    : spoken(std::move(spoken)), cleanup(std::move(cleanup)), map(std::move(cuts)) {}

// The middle decides, so a cut that only clips the edge of a word doesn't take the word away.
bool ProducerReading::isCut(const SpokenWord& word) const { return map.isCut(middle(word.start, word.end)); }

ProducerReading::Page ProducerReading::text(std::int64_t from, std::optional<std::int64_t> to, std::int64_t words,
                                            const Namer& name) const {
  std::vector<std::string> lines;
  std::int64_t written = 0;
  Page page;
  for (const Spoken::Paragraph& paragraph : spoken.paragraphs) {
    std::vector<const SpokenWord*> heard;
    for (std::size_t i = paragraph.words.lower; i < paragraph.words.upper; ++i)
      if (!isCut(spoken.words[i])) heard.push_back(&spoken.words[i]);
    if (heard.empty()) continue;
    std::int64_t t = map.edited(heard.front()->start);
    if (t < from) continue;
    if (to && t >= *to) break;
    // Paragraphs are never split. The first is written even if it alone exceeds words, so a reader
    // who goes on from next always gets some text. With words = 100 and paragraphs of 60 and 50,
    // the second would make 110, so its time becomes next.
    if (written > 0 && written + std::int64_t(heard.size()) > words) {
      page.next = t;
      break;
    }
    std::string line = "[" + ProducerClock::text(t) + "] " + name(*heard.front()) + ": ";
    line += Text::joined(heard, " ", [](const SpokenWord* word) -> const std::string& { return word->text; });
    lines.push_back(std::move(line));
    written += std::int64_t(heard.size());
  }
  page.text = Text::joined(lines, "\n", [](const std::string& line) -> const std::string& { return line; });
  return page;
}

// Leaves lower-case letters and digits only, so that "Don't," and "dont" compare equal in find.
std::string ProducerReading::bare(std::string_view text) {
  std::string out;
  for (char32_t c : Text::scalars(Text::lower(text)))
    if (Text::isLetter(c) || Text::isDecimalDigit(c)) Text::append(out, c);
  return out;
}

std::vector<ProducerReading::Found> ProducerReading::find(std::string_view phrase, std::size_t limit) const {
  std::vector<std::string> parts;
  for (std::string_view part : Text::splitWhiteSpace(phrase))
    if (std::string form = bare(part); !form.empty()) parts.push_back(std::move(form));
  std::vector<Found> found;
  if (parts.empty()) return found;

  std::vector<const SpokenWord*> candidates;
  std::vector<std::string> forms;
  for (const SpokenWord& word : spoken.words) {
    // Cut words are left out before matching, so a phrase can be found across a cut, as it is now
    // heard.
    if (isCut(word)) continue;
    candidates.push_back(&word);
    forms.push_back(bare(word.text));
  }
  const std::size_t m = parts.size();
  for (std::size_t i = 0; i + m <= candidates.size() && found.size() < limit;) {
    bool matches = true;
    for (std::size_t j = 0; j < m && matches; ++j) matches = forms[i + j] == parts[j];
    if (!matches) {
      ++i;
      continue;
    }
    // The test comes before the subtraction because the index is unsigned and would wrap below
    // zero. A two-word match at i = 10 shows words 4 to 17, fewer near either end of the list.
    std::size_t first = i >= context ? i - context : 0;
    std::size_t last = std::min(candidates.size() - 1, i + m - 1 + context);
    std::span<const SpokenWord* const> shown(candidates.data() + first, last - first + 1);
    found.push_back(
        Found{map.edited(candidates[i]->start),
              Text::joined(shown, " ", [](const SpokenWord* word) -> const std::string& { return word->text; })});
    // Skips the whole match, so matches don't overlap: "a b a" is found once in "a b a b a".
    i += m;
  }
  return found;
}

std::vector<ProducerReading::Marked> ProducerReading::marks(Cleanup::Kind kind) const {
  std::vector<Marked> out;
  for (const Cleanup::Mark& mark : cleanup.marksOf(kind)) {
    // A mark whose cut has been made is done with and no longer listed. A mark without a cut stays
    // in the list.
    if (mark.cut && map.isCut(middle(mark.cut->start, mark.cut->end))) continue;
    // The position is in edited time, but the length is the raw one.
    out.push_back(Marked{
        map.edited(mark.start), mark.end - mark.start,
        Text::joined(mark.words, " ", [&](std::size_t i) -> const std::string& { return spoken.words[i].text; })});
  }
  return out;
}

std::vector<ProducerReading::Removal> ProducerReading::cuts(const std::set<Cleanup::Kind>& removing,
                                                            std::span<const std::int64_t> keep,
                                                            std::int64_t near) const {
  std::vector<Removal> out;
  for (const Cleanup::Mark& mark : cleanup.marks) {
    if (!removing.contains(mark.kind) || !mark.cut || map.isCut(middle(mark.cut->start, mark.cut->end))) continue;
    std::int64_t b = map.edited(mark.start), e = map.edited(mark.end);
    // A keep position spares a mark it falls in or comes within near of, both ends included. A
    // mark from 1000 to 2000 with near = 100 is spared by any position from 900 to 2100.
    if (std::ranges::any_of(keep, [&](std::int64_t k) { return b - near <= k && k <= e + near; })) continue;
    out.push_back(Removal{mark.kind, *mark.cut});
  }
  return out;
}

std::optional<ProducerReading::Span> ProducerReading::cut(std::int64_t from, std::int64_t to) const {
  std::vector<std::size_t> taken;
  for (std::size_t i = 0; i < spoken.words.size(); ++i) {
    const SpokenWord& word = spoken.words[i];
    // Indexes are collected, not times, since spoken.cut works out the raw span from the words
    // themselves. It may also give none, and then there is no cut.
    if (!isCut(word) && map.edited(word.start) >= from && map.edited(word.end) <= to) taken.push_back(i);
  }
  if (taken.empty()) return std::nullopt;
  auto removal = spoken.cut(taken);
  if (!removal) return std::nullopt;
  return Span{*removal, taken.size()};
}

}  // namespace VezuveVor
