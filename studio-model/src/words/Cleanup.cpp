/*
 * Goes through the spoken words of an episode and proposes what to clean up: retakes, coughs,
 * laughs, fillers and long pauses, together with the marks stored in the episode. The constructor
 * works in numbered steps whose order matters, because later steps look at which words the earlier
 * ones have claimed. Word lists and small helpers come first and decide what a single word or
 * sound is. The result is one list of marks sorted by start; marks that propose a removal carry a
 * cut, and cuts() collects these.
 */
#include "VezuveVor/words/Cleanup.hpp"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_set>

#include "VezuveVor/words/RetakeCue.hpp"
#include "VezuveVor/words/SpeechMatch.hpp"
#include "VezuveVor/base/Text.hpp"

namespace VezuveVor {
namespace {

using Kind = Cleanup::Kind;
using WordKind = Transcript::Word::Kind;

constexpr std::int64_t repeatWithin = 384000;  // 8 s from the first try to the second
// A repeated phrase has two to six words, with at most three droppable words between the tries.
constexpr std::size_t longestPhrase = 6;
constexpr std::size_t shortestPhrase = 2;
constexpr std::size_t widestGap = 3;
// Kept on each side of a pause, so that both halves together leave the full length.
constexpr std::int64_t pauseKept = Cleanup::keptPause / 2;

// Parts of words that are searched for anywhere in a lowered sound tag, so endings and words
// around them do not matter.
struct Stems {
  std::vector<std::string_view> cough{"cough", "throat", "sneez", "sniff", "öksür", "boğaz", "hapşır", "burnunu"};
  std::vector<std::string_view> laugh{"laugh", "chuckl", "giggl", "gül", "kahkaha", "kıkır"};
  std::vector<std::string_view> music{"music", "jingle", "song", "müzik", "jenerik", "şarkı", "melodi"};
};

const Stems& stems() {
  static const Stems all;
  return all;
}

// Words that may stand between a false start and its repeat.
const std::unordered_set<std::string_view>& dropping() {
  static const std::unordered_set<std::string_view> set{"no",    "nope", "sorry", "wait", "actually", "pardon", "yok",
                                                        "hayır", "şey",  "dur",   "yani", "hani",     "ay",     "of"};
  return set;
}

const std::unordered_set<std::string_view>& hesitations() {
  static const std::unordered_set<std::string_view> set{"ah", "eh", "em", "erm", "hm", "uh", "uhm", "um",
                                                        "ı",  "ım", "iı", "iım", "ö",  "öh"};
  return set;
}

// "Er" is how English writes a hesitation, and a word of its own in other languages (German's
// "he", Turkish's "man"): a hesitation only where the episode is in English or says no language.
bool hesitatesInEnglish(std::string_view collapsed, std::string_view language) {
  return collapsed == "er" && (language.empty() || language == "en" || language.starts_with("en-"));
}

std::optional<SoundKind> classed(const std::string& lowered) {
  auto contains = [&](const std::vector<std::string_view>& list) {
    return std::ranges::any_of(list, [&](std::string_view stem) { return lowered.find(stem) != std::string::npos; });
  };
  // The first matching list decides: a tag that names both a cough and music is a cough.
  if (contains(stems().cough)) return SoundKind::cough;
  if (contains(stems().laugh)) return SoundKind::laugh;
  if (contains(stems().music)) return SoundKind::music;
  return std::nullopt;
}

// Lower case without anything that is not a letter or a number; empty for sounds.
std::string plainForm(const SpokenWord& word) {
  if (word.kind != WordKind::word) return {};
  std::string lowered = Text::lower(word.text);
  std::string out;
  for (std::string_view character : Text::graphemes(lowered))
    if (Text::isLetterOrNumber(character)) out += character;
  return out;
}

bool isMusic(const SpokenWord& word) {
  return word.kind == WordKind::sound && soundKind(word.text) == SoundKind::music;
}

// Whether a voice take's measured voice activity has speech within the raw stretch [from, to).
bool spokenWithin(const Episode& episode, const VoiceActivity& activity, std::int64_t from, std::int64_t to) {
  for (const Take& take : episode.takes) {
    const Track* track = episode.track(take.track);
    if (track == nullptr || track->kind != Track::Kind::voice) continue;
    // A source without measurements is passed over, so on its own it never counts as speech.
    const auto regions = activity.find(take.source);
    if (regions == activity.end()) continue;
    // The stretch in the source's frames, within what the take plays.
    const std::int64_t first = std::max(from - take.start, take.from), last = std::min(to - take.start, take.to);
    if (first >= last) continue;
    for (const FrameRange& region : regions->second)
      if (region.start < last && first < region.end) return true;
  }
  return false;
}

}  // namespace

SoundKind soundKind(std::string_view text) {
  // Sound tags are lowered by Turkish rules; an English tag in capitals (SNIFF, MUSIC) would then
  // hold a dotless ı and match nothing, so the root lower case is tried after that.
  if (auto kind = classed(Text::lower(text, "tr"))) return *kind;
  if (auto kind = classed(Text::lower(text))) return *kind;
  return SoundKind::other;
}

std::string_view toString(Cleanup::Kind kind) {
  switch (kind) {
    case Kind::retake:
      return "retake";
    case Kind::cough:
      return "cough";
    case Kind::pause:
      return "pause";
    case Kind::filler:
      return "filler";
    case Kind::marker:
      return "marker";
    case Kind::laugh:
      return "laugh";
  }
  // Reached only by a value outside the enum.
  return "retake";
}

std::optional<Cleanup::Kind> cleanupKind(std::string_view text) {
  // Compares against toString(), so the names are written in one place and both directions agree.
  for (Kind kind : Cleanup::allCases)
    if (toString(kind) == text) return kind;
  return std::nullopt;
}

// Reduces the text to its letters with repeats collapsed and looks that up, so "Ummm" is found as
// "um" and "hmm" as "hm". A hyphen rules the word out, as in "uh-huh". Single letters need a drawn
// out form, because they can also be real words.
bool Cleanup::isHesitation(std::string_view text, std::string_view language) {
  if (text.find('-') != std::string_view::npos) return false;
  std::string lowered = Text::lower(text);
  std::vector<std::string_view> letters;
  std::size_t firstRun = 0;
  for (std::string_view character : Text::graphemes(lowered)) {
    if (!Text::isLetter(Text::firstScalar(character))) continue;
    if (!letters.empty() && letters.back() == character) {
      // Only the length of the first run is kept, since it matters just for texts of one repeated
      // letter.
      if (letters.size() == 1) ++firstRun;
      continue;
    }
    // No listed hesitation has more than three letters once collapsed, so a fourth settles it.
    if (letters.size() == 3) return false;
    letters.push_back(character);
    if (letters.size() == 1) firstRun = 1;
  }
  std::string collapsed;
  for (std::string_view letter : letters) collapsed += letter;
  if (collapsed.empty()) return false;
  if (hesitations().contains(collapsed) || hesitatesInEnglish(collapsed, language)) return true;
  // So "ee" is a hesitation and "e" is not, while "aa" still needs a third letter.
  if (collapsed == "e" || collapsed == "m") return firstRun >= 2;
  if (collapsed == "i" || collapsed == "a") return firstRun >= 3;
  return false;
}

Cleanup::Cleanup(const Spoken& spoken, const Episode& episode, const VoiceActivity& activity) {
  const auto& words = spoken.words;
  const auto& timeline = spoken.timeline;
  const std::size_t n = words.size();

  // Takes an inclusive range of positions in the timeline's order and returns the word indices
  // found there, sorted. The two numberings differ: order leads from position to index, and
  // position leads back.
  auto wordsAt = [&](std::size_t lower, std::size_t upper) {
    std::vector<std::size_t> out;
    for (std::size_t p = lower; p <= upper; ++p) out.push_back(timeline.order[p]);
    std::ranges::sort(out);
    return out;
  };

  // 1. Retakes announced by a spoken cue.
  std::vector<Mark> cued;
  {
    // One word can yield several tokens, so each remembers the index of the word it came from.
    struct Token {
      std::string word;
      std::size_t index;
    };
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < n; ++i) {
      if (words[i].kind != WordKind::word) continue;
      for (std::string& match : SpeechMatch::words(words[i].text, "")) tokens.push_back({std::move(match), i});
    }
    std::vector<std::string_view> window;
    for (std::size_t s = 0; s < tokens.size();) {
      window.clear();
      for (std::size_t t = s; t < tokens.size() && t < s + RetakeCue::longest(); ++t) window.push_back(tokens[t].word);
      // Zero means that no cue begins at this token; otherwise it is the number of tokens in the
      // cue.
      std::size_t k = RetakeCue::length(window);
      if (k == 0) {
        ++s;
        continue;
      }
      std::size_t g = tokens[s].index, h = tokens[s + k - 1].index;
      // A cue whose words lie in different takes was not spoken in one go and is ignored.
      bool oneTake = true;
      for (std::size_t i = g; i <= h && oneTake; ++i) oneTake = words[i].take == words[g].take;
      if (!oneTake) {
        ++s;
        continue;
      }
      // Steps past the whole cue before the checks below, so its tokens are not tried again.
      s += k;
      auto sentence = timeline.sentence(words[g].start);
      // The mark runs from the start of the sentence that holds the cue up to the cue's last word.
      // Without a sentence it covers the cue alone.
      std::size_t lower = sentence ? sentence->first : timeline.position[g];
      std::size_t upper = timeline.position[h];
      // Only word times running backwards within a take put the cue before its sentence.
      if (upper < lower) continue;
      // cutOrder() is given positions in the timeline, while cut() further down is given word
      // indices. Mixing them up would cut the wrong words.
      cued.push_back(Mark{Kind::retake, wordsAt(lower, upper), words[timeline.order[lower]].start, words[h].end,
                          timeline.cutOrder({lower, upper})});
    }
  }
  std::vector<char> inCued(n, 0);
  for (const Mark& mark : cued)
    for (std::size_t i : mark.words) inCued[i] = 1;

  // 2. Marks stored in the episode.
  std::vector<Mark> stored;
  for (const VezuveVor::Mark& mark : episode.marks) {
    if (mark.kind == VezuveVor::Mark::Kind::marker) {
      // A marker is just a point in time, with no words and no cut.
      stored.push_back(Mark{Kind::marker, {}, mark.at, mark.at, std::nullopt});
      continue;
    }
    auto sentence = timeline.sentence(mark.at);
    if (!sentence) continue;
    std::vector<std::size_t> covered = wordsAt(sentence->first, sentence->last);
    // The spoken cue has already marked all of these words, so a second mark would only repeat it.
    if (std::ranges::all_of(covered, [&](std::size_t i) { return inCued[i] != 0; })) continue;
    stored.push_back(Mark{Kind::retake, std::move(covered), words[timeline.order[sentence->first]].start,
                          words[timeline.order[sentence->last]].end, timeline.cutOrder(*sentence)});
  }
  marks = std::move(cued);
  std::ranges::move(stored, std::back_inserter(marks));

  // 3. Retakes found as a repeated phrase.
  std::vector<char> retaken(n, 0);
  // Records which words the cued and stored retakes hold. It is not updated during the search
  // below.
  for (const Mark& mark : marks)
    for (std::size_t i : mark.words) retaken[i] = 1;
  std::vector<std::string> plain(n);
  std::vector<char> droppable(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    plain[i] = plainForm(words[i]);
    droppable[i] = dropping().contains(plain[i]) || isHesitation(plain[i], episode.language);
  }
  // Where the stretch of words of one take and one speaker that holds each word ends.
  std::vector<std::size_t> stretchEnd(n);
  // Runs backwards so that each word can copy the end from its successor. The end is exclusive.
  for (std::size_t i = n; i-- > 0;) {
    const bool same = i + 1 < n && words[i + 1].take == words[i].take && words[i + 1].speaker == words[i].speaker;
    stretchEnd[i] = same ? stretchEnd[i + 1] : i + 1;
  }
  for (std::size_t s = 0; s < n;) {
    std::optional<std::size_t> accepted;  // b, the start of the second try
    // Tries the smallest gap first and, within it, the longest phrase; the first match is taken.
    for (std::size_t gap = 0; gap <= widestGap && !accepted; ++gap) {
      for (std::size_t length = longestPhrase; length >= shortestPhrase && !accepted; --length) {
        // The first try is [s, a), the words between are [a, b) and the second try is [b, e). In
        // "we went um we went" these are 0, 2, 3 and 5.
        std::size_t a = s + length, b = a + gap, e = b + length;
        if (e > n) continue;
        // Both tries and what stands between them are of one take and one speaker.
        bool ok = e <= stretchEnd[s];
        ok = ok && words[b].start - words[s].start <= repeatWithin;
        // Sounds and words without letters or numbers have an empty plain form. They must not
        // match each other, so empty is refused.
        for (std::size_t j = 0; j < length && ok; ++j) ok = !plain[s + j].empty() && plain[s + j] == plain[b + j];
        for (std::size_t i = a; i < b && ok; ++i) ok = droppable[i] != 0;
        // A finished sentence said again straight away, like "Thank you. Thank you.", is not taken
        // as a false start.
        ok = ok && !(gap == 0 && words[a - 1].endsSentence());
        if (ok) accepted = b;
      }
    }
    if (!accepted) {
      ++s;
      continue;
    }
    std::size_t b = *accepted;
    std::vector<std::size_t> covered;
    // Covers the first try and the words between, and leaves the second try standing.
    for (std::size_t i = s; i < b; ++i) covered.push_back(i);
    // One word shared with an earlier retake is enough to drop this mark, but the search still
    // moves on.
    bool shared = std::ranges::any_of(covered, [&](std::size_t i) { return retaken[i] != 0; });
    if (!shared)
      marks.push_back(Mark{Kind::retake, std::move(covered), words[s].start, words[b - 1].end,
                           timeline.cut(ClosedRange{s, b - 1})});
    // Continues at the second try, so that a third try can in turn mark the second.
    s = b;
  }

  // 4. The words taken by retakes.
  std::vector<char> taken(n, 0);
  for (const Mark& mark : marks)
    for (std::size_t i : mark.words) taken[i] = 1;

  // 5. Coughs and laughs.
  for (std::size_t i = 0; i < n; ++i) {
    if (words[i].kind != WordKind::sound) continue;
    SoundKind kind = soundKind(words[i].text);
    // Sounds are marked even inside a retake. A cough gets a cut, while a laugh is only pointed
    // out.
    if (kind == SoundKind::cough)
      marks.push_back(Mark{Kind::cough, {i}, words[i].start, words[i].end, timeline.cut(ClosedRange{i, i})});
    else if (kind == SoundKind::laugh)
      marks.push_back(Mark{Kind::laugh, {i}, words[i].start, words[i].end, std::nullopt});
  }

  // 6. Fillers.
  for (std::size_t i = 0; i < n; ++i) {
    // A hesitation inside a retake would go with it, so it gets no mark of its own.
    if (words[i].kind != WordKind::word || taken[i] || !isHesitation(words[i].text, episode.language)) continue;
    marks.push_back(Mark{Kind::filler, {i}, words[i].start, words[i].end, timeline.cut(ClosedRange{i, i})});
  }

  // 7. Pauses, except the silence after a jingle or song.
  for (std::size_t p = 1; p < n; ++p) {
    std::int64_t from = timeline.endBefore[p], to = words[timeline.order[p]].start;
    if (to - from < longPause || isMusic(words[timeline.order[p - 1]])) continue;
    // The mark spans the whole silence, but the cut leaves pauseKept at either end.
    const Cut cut{from + pauseKept, to - pauseKept};
    // Speech that has no words in the transcript must not be lost. Only the part to be cut is
    // checked.
    if (spokenWithin(episode, activity, cut.start, cut.end)) continue;
    marks.push_back(Mark{Kind::pause, {}, from, to, cut});
  }

  // 8. Order.
  std::ranges::stable_sort(marks, [](const Mark& x, const Mark& y) {
    if (x.start != y.start) return x.start < y.start;
    // At the same start the order of the enum's values decides, so reordering them changes the
    // list. Equal marks keep the order in which they were found.
    return int(x.kind) < int(y.kind);
  });
}

std::vector<Cleanup::Mark> Cleanup::marksOf(Kind kind) const {
  std::vector<Mark> out;
  for (const Mark& mark : marks)
    if (mark.kind == kind) out.push_back(mark);
  return out;
}

// Follows the order of the marks and merges nothing, so cuts can overlap, for example a cough
// inside a retake.
std::vector<Cut> Cleanup::cuts() const {
  std::vector<Cut> out;
  for (const Mark& mark : marks)
    if (mark.cut) out.push_back(*mark.cut);
  return out;
}

}  // namespace VezuveVor
