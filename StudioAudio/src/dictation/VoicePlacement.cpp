#include "StudioAudio/dictation/VoicePlacement.hpp"
#include "StudioAudio/dictation/WordGuard.hpp"

#include <algorithm>
#include <cmath>

namespace StudioAudio::VoicePlacement {

namespace {
constexpr int rate = 16000;
}  // namespace

double levelDb(std::span<const float> samples) {
  double sum = 0;
  for (float s : samples) sum += double(s) * double(s);
  const double mean = samples.empty() ? 0 : sum / double(samples.size());
  return mean > 0 ? 10 * std::log10(mean) : -200;
}

namespace {
constexpr double midClause = 1.5, afterClause = 0.3;
}  // namespace

double breakAfter(std::string_view word) {
  for (bool closing = true; closing;) {
    closing = false;
    for (std::string_view mark : {"\"", "'", ")", "]", "\u201d", "\u2019"}) {
      if (word.ends_with(mark)) {
        word.remove_suffix(mark.size());
        closing = true;
      }
    }
  }
  if (word.empty()) return midClause;
  switch (word.back()) {
    case '.': case '?': case '!': return 0;
    case ',': case ';': case ':': return afterClause;
    default: return midClause;
  }
}

std::vector<Stretch> voiceRuns(std::span<const float> audio) {
  constexpr std::size_t samples = rate / 100;
  constexpr double frame = 0.01;
  constexpr std::size_t pauseFrames = 20;
  std::vector<double> levels;
  double loudest = -200;
  for (std::size_t at = 0; at < audio.size(); at += samples) {
    levels.push_back(levelDb(audio.subspan(at, std::min(samples, audio.size() - at))));
    loudest = std::max(loudest, levels.back());
  }
  const double floor = std::max(loudest - 40, -60.0);
  std::vector<Stretch> runs;
  std::size_t quiet = pauseFrames;
  for (std::size_t f = 0; f < levels.size(); ++f) {
    if (levels[f] >= floor) {
      if (quiet >= pauseFrames || runs.empty()) runs.push_back({double(f) * frame, double(f + 1) * frame});
      else runs.back().second = double(f + 1) * frame;
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return runs;
}

namespace {

// The run each word goes to (in order, each run a group of consecutive words, or none), by the
// least cost; empty when the words cannot be placed.
std::vector<std::size_t> runsOf(std::span<const Timed> words, std::span<const Stretch> runs) {
  const std::size_t n = words.size(), k = runs.size();
  if (n == 0 || k == 0 || k > 200 || n > 400) return {};
  // Weights measured on the neural voices' sentences with known pauses between them.
  constexpr double emptyRun = 0.3;      // a run with no word (a breath, a noise), besides its length
  constexpr double lengthWeight = 1.5;  // per second a run is longer or shorter than its words' time
  // The moment the model heard a word lags its voice and does not lead it: per second a word's
  // start lies more than a twentieth of a second before its run, 8; half of each second it lies past
  // the run's end (the smallest model's lag reaches into the pause after a word); and a quarter
  // of each second its end lies past the run's end or its start, whichever is later.
  constexpr double lead = 0.05, startEarly = 8.0, startLate = 0.5, outsideWeight = 0.25;
  // Per run of voice that begins after a word's own run and before its start: the smallest model
  // lags past a short pause into the next word's voice now and then, the default one not; without
  // this a list read with pauses had each word drawn into the run before its own.
  constexpr double crossed = 0.5;
  constexpr double longPause = 1.0;       // seconds of silence across which a break costs nothing
  // A run a word begins in is not empty: a break in the middle of a clause is likelier (a list
  // Whisper writes without commas, "front left front right", read with pauses between its words).
  constexpr double heardIn = 1.5;
  // begun[w]: how many runs begin at or before word w's start.
  std::vector<std::size_t> begun(n);
  for (std::size_t w = 0; w < n; ++w)
    begun[w] = std::size_t(std::ranges::upper_bound(runs, words[w].start, {}, &Stretch::first) - runs.begin());
  // An aligned word's time is a moment, taken to last until the next word begins, the last of a
  // segment until the segment ends, which may be seconds of silence later: past twice its length
  // said, its end is no sign of where the word lies (it drew the word to a later voice).
  const auto outside = [&](std::size_t w, std::size_t r) {
    const double said = std::max(1.0, 2 * double(words[w].letters) * secondsPerLetter);
    const double end = std::min(words[w].end, words[w].start + said);
    const double start = words[w].start;
    return startEarly * std::max(0.0, runs[r].first - lead - start) + startLate * std::max(0.0, start - runs[r].second) +
           crossed * double(begun[w] > r + 1 ? begun[w] - r - 1 : 0) +
           outsideWeight * std::max(0.0, end - std::max(start, runs[r].second));
  };
  std::vector<char> startsIn(k, 0);
  for (std::size_t r = 0; r < k; ++r)
    startsIn[r] = std::ranges::any_of(words, [&](const Timed& word) {
      return word.start >= runs[r].first && word.start <= runs[r].second;
    });
  // cost[r][w]: words before w placed in runs before r, the run r - 1 holding word w - 1.
  const double none = 1e300;
  std::vector<double> cost((k + 1) * (n + 1), none);
  std::vector<std::size_t> from((k + 1) * (n + 1), 0);
  const auto at = [&](std::size_t r, std::size_t w) -> std::size_t { return r * (n + 1) + w; };
  cost[at(0, 0)] = 0;
  for (std::size_t r = 0; r < k; ++r) {
    const double length = runs[r].second - runs[r].first;
    // A break where the voice pauses long costs less, nothing from a second on: a speaker reading
    // a list ("Front left", a second's silence, "Rear right") is written as one clause by Whisper,
    // and would otherwise have its words drawn into the runs before.
    const double pause = r + 1 < k ? runs[r + 1].first - runs[r].second : 0.0;
    const double breakShare = std::clamp((longPause - pause) / (longPause - 0.2), 0.0, 1.0);
    for (std::size_t w = 0; w <= n; ++w) {
      const double base = cost[at(r, w)];
      if (base == none) continue;
      // The run takes no word...
      const double empty = emptyRun + lengthWeight * length + (startsIn[r] ? heardIn : 0.0);
      if (base + empty < cost[at(r + 1, w)]) cost[at(r + 1, w)] = base + empty, from[at(r + 1, w)] = w;
      // ...or the words w .. e - 1.
      double misplaced = 0, spoken = 0;
      for (std::size_t e = w + 1; e <= n; ++e) {
        misplaced += outside(e - 1, r);
        spoken += double(words[e - 1].letters) * secondsPerLetter;
        const double total = base + misplaced + lengthWeight * std::abs(length - spoken) +
                             (e == n ? 0 : breakShare * words[e - 1].breakAfter);
        if (total < cost[at(r + 1, e)]) cost[at(r + 1, e)] = total, from[at(r + 1, e)] = w;
      }
    }
  }
  if (cost[at(k, n)] == none) return {};
  std::vector<std::size_t> of(n);
  for (std::size_t r = k, e = n; r > 0; --r) {
    const std::size_t w = from[at(r, e)];
    for (std::size_t i = w; i < e; ++i) of[i] = r - 1;
    e = w;
  }
  return of;
}

}  // namespace

Placement placeInVoice(std::vector<Timed>& words, std::vector<Stretch> voice) {
  Placement placed;
  placed.runOf = runsOf(words, voice);
  // A sentence's first word that the alignment put at the end of the run before, in the pause,
  // goes with the rest of its clause into the next run: nobody begins a sentence and stops
  // mid-clause for the pause between two sentences. (Whisper's alignment times the first word of
  // a sentence after a pause early now and then, by a second or more.)
  for (std::size_t w = 1; w + 1 < placed.runOf.size(); ++w) {
    auto& of = placed.runOf;
    if (of[w - 1] == of[w] && of[w + 1] > of[w] && words[w - 1].breakAfter == 0 && words[w].breakAfter >= midClause)
      of[w] = of[w + 1];
  }
  placed.runs = std::move(voice);
  const auto& runs = placed.runs;
  const auto& of = placed.runOf;
  const std::size_t n = of.size();
  for (std::size_t first = 0; first < n;) {
    std::size_t end = first + 1;
    while (end < n && of[end] == of[first]) ++end;
    const auto [a, b] = runs[of[first]];
    // Whisper's own times held within the run, the first word starting and the last ending at
    // its edges...
    bool degenerate = false;
    for (std::size_t w = first; w < end; ++w) {
      double start = w == first ? a : std::clamp(words[w].start, std::max(a, words[w - 1].end), b);
      double stop = w + 1 == end ? b : std::clamp(words[w].end, start, b);
      words[w].start = start;
      words[w].end = stop;
      degenerate = degenerate || stop - start < 0.02;
    }
    // ...or, where they leave a word no time (they lay outside the run), the run shared out
    // by the words' lengths.
    if (degenerate) {
      std::size_t letters = 0, before = 0;
      for (std::size_t w = first; w < end; ++w) letters += words[w].letters;
      for (std::size_t w = first; w < end; ++w) {
        words[w].start = a + (b - a) * double(before) / double(letters);
        before += words[w].letters;
        words[w].end = a + (b - a) * double(before) / double(letters);
      }
    }
    first = end;
  }
  return placed;
}

std::vector<std::pair<std::size_t, std::size_t>> underheard(const Placement& placed, std::span<const Timed> words,
                                                            std::span<const double> starts) {
  // A reply stands apart: a second and a half of silence on either side (or the audio's edge).
  // A run close to others with no word of its own is more likely one whose word the lagging
  // alignment put in the next run, and would be heard twice.
  constexpr double shortestWord = 0.25, near = 0.3, apart = 1.5;
  const std::size_t k = placed.runs.size();
  if (placed.runOf.size() != words.size()) return {};  // not placed
  std::vector<double> said(k, 0);
  for (std::size_t w = 0; w < words.size(); ++w) said[placed.runOf[w]] += double(words[w].letters) * secondsPerLetter;
  const auto passedOver = [&](std::size_t r) {
    const Stretch& run = placed.runs[r];
    const bool alone = (r == 0 || run.first - placed.runs[r - 1].second >= apart) &&
                       (r + 1 == k || placed.runs[r + 1].first - run.second >= apart);
    return alone && run.second - run.first >= shortestWord &&
           std::ranges::none_of(starts, [&](double t) { return t >= run.first - near && t <= run.second; });
  };
  // Three runs or more in a row with no word, a second of voice among them, were passed over (a
  // window the smallest model gave up on after a few words): a lagging alignment empties one.
  constexpr std::size_t streak = 3;
  constexpr double streakVoiced = 1.0;
  std::vector<char> inStreak(k, 0);
  for (std::size_t r = 0; r < k;) {
    std::size_t e = r;
    double voiced = 0;
    while (e < k && said[e] == 0) voiced += placed.runs[e].second - placed.runs[e].first, ++e;
    if (e - r >= streak && voiced >= streakVoiced) std::fill(inStreak.begin() + std::ptrdiff_t(r), inStreak.begin() + std::ptrdiff_t(e), 1);
    r = std::max(e, r + 1);
  }
  // A sentence of several runs (less than half a second between them, a pause apart from the
  // rest) that holds far fewer words than its voice takes to say was passed over too: Whisper
  // leaves out the first sentence of a window now and then, and times a word of the next inside it.
  constexpr double joined = 0.5;
  std::vector<char> inSentence(k, 0);
  for (std::size_t r = 0; r < k;) {
    std::size_t e = r + 1;
    double voiced = placed.runs[r].second - placed.runs[r].first, inIt = said[r];
    for (; e < k && placed.runs[e].first - placed.runs[e - 1].second < joined; ++e) {
      voiced += placed.runs[e].second - placed.runs[e].first;
      inIt += said[e];
    }
    if (e - r >= 2 && voiced >= 1.0 + 1.5 * inIt) std::fill(inSentence.begin() + std::ptrdiff_t(r), inSentence.begin() + std::ptrdiff_t(e), 1);
    r = e;
  }
  std::vector<char> again(k, 0);
  for (std::size_t r = 0; r < k; ++r) {
    const double voiced = placed.runs[r].second - placed.runs[r].first;
    again[r] = inStreak[r] || inSentence[r] || voiced >= 1.0 + 1.5 * said[r] || (said[r] == 0 && passedOver(r));
  }
  // The runs just before a stretch heard again, less than a reply's pause apart, that hold fewer
  // words than their voice takes to say, go with it: where the model passed over a few sentences,
  // it wrote a word of a later one in a short turn's voice now and then, or none there. (A word of
  // theirs the lagging alignment timed later lies in the stretch, and is heard again with them.)
  constexpr double thin = 1.5;
  for (std::size_t r = k > 1 ? k - 1 : 0; r-- > 0;) {
    const double voiced = placed.runs[r].second - placed.runs[r].first;
    if (again[r + 1] && placed.runs[r + 1].first - placed.runs[r].second < apart && voiced >= thin * said[r]) again[r] = 1;
  }
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (std::size_t r = 0; r < k; ++r) {
    if (!again[r]) continue;
    if (!out.empty() && out.back().second + 1 == r) out.back().second = r;
    else out.push_back({r, r});
  }
  return out;
}

std::vector<std::pair<std::size_t, std::size_t>> echoes(std::span<const std::string> texts, const Placement& placed,
                                                        std::span<const Timed> words) {
  constexpr std::size_t shortest = 4, shortestTail = 3, longestTail = 8, mostBefore = 3;
  constexpr double oneSaying = 0.75;
  const std::size_t n = texts.size();
  if (placed.runOf.size() != n || words.size() != n) return {};  // not placed
  std::vector<std::string> keys;
  for (const std::string& text : texts) keys.push_back(WordGuard::normalize(text));
  const auto same = [&](std::size_t a, std::size_t b, std::size_t length) {
    return std::equal(keys.begin() + std::ptrdiff_t(a), keys.begin() + std::ptrdiff_t(a + length),
                      keys.begin() + std::ptrdiff_t(b));
  };
  // Whether the voice of words [a, a + count) is too short for them all to have been said.
  const auto saidOnce = [&](std::size_t a, std::size_t count) {
    double voiced = 0, said = 0;
    for (std::size_t r = placed.runOf[a]; r <= placed.runOf[a + count - 1]; ++r)
      voiced += placed.runs[r].second - placed.runs[r].first;
    for (std::size_t w = a; w < a + count; ++w) said += double(words[w].letters) * secondsPerLetter;
    return voiced < oneSaying * said;
  };
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (std::size_t i = 0; i + 2 * shortestTail <= n;) {
    std::size_t found = 0;
    for (std::size_t length = (n - i) / 2; length >= shortest && !found; --length)
      if (same(i, i + length, length) && saidOnce(i, 2 * length)) found = length;
    if (found) {
      out.push_back({i + found, found});
      i += 2 * found;
      continue;
    }
    // The end of a sentence, written again a word or a few later at the end of the whole sentence.
    for (std::size_t length = std::min(longestTail, (n - i) / 2); length >= shortestTail && !found; --length)
      for (std::size_t gap = 1; gap <= mostBefore && i + 2 * length + gap <= n && !found; ++gap)
        if (breakAfter(texts[i + length - 1]) == 0 && same(i, i + length + gap, length) && saidOnce(i, 2 * length + gap))
          found = length;
    if (found) {
      out.push_back({i, found});
      i += found;
      continue;
    }
    ++i;
  }
  return out;
}

std::vector<Loop> loops(std::span<const std::string> texts) {
  constexpr std::size_t longest = 16, copiesOfAPhrase = 3, copiesOfAWord = 5;
  std::vector<std::string> keys;
  for (const std::string& text : texts) keys.push_back(WordGuard::normalize(text));
  const std::size_t n = keys.size();
  const auto same = [&](std::size_t a, std::size_t b, std::size_t length) {
    return std::equal(keys.begin() + std::ptrdiff_t(a), keys.begin() + std::ptrdiff_t(a + length),
                      keys.begin() + std::ptrdiff_t(b));
  };
  std::vector<Loop> out;
  for (std::size_t i = 0; i < n;) {
    Loop best;
    for (std::size_t length = 1; length <= longest && i + 2 * length <= n; ++length) {
      if (keys[i].empty()) break;
      std::size_t copies = 1;
      while (i + (copies + 1) * length <= n && same(i, i + copies * length, length)) ++copies;
      const std::size_t needed = length == 1 ? copiesOfAWord : copiesOfAPhrase;
      if (copies >= needed && copies * length > best.copies * best.length) best = {i, length, copies};
    }
    if (best.copies == 0) {
      ++i;
      continue;
    }
    out.push_back(best);
    i += best.copies * best.length;
  }
  return out;
}

}  // namespace StudioAudio::VoicePlacement
