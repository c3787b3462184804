// The texts of a change's card.
#include "ProducerChange.hpp"
#include "RecordTexts.hpp"

#include <limits>
#include <vector>

namespace Corvane {

namespace {

using C = ProducerChange;
namespace T = RecordTexts;

std::string number(std::int64_t n) { return std::to_string(n); }

// A sum of counts that cannot overflow, however the record was made.
std::int64_t sum(std::initializer_list<std::int64_t> counts) {
  std::int64_t total = 0;
  // An overflow can only happen when `total` and `n` have the same sign, so the sign of `n` tells
  // which end to stop at: the largest value plus 1 gives the largest value. The counts after that
  // one are not added.
  for (const std::int64_t n : counts)
    if (__builtin_add_overflow(total, n, &total))
      return n > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return total;
}

// Dividing frames by 48,000 gives seconds, so "9 cuts" with 604,800 frames reads "9 cuts", the
// dot, then "−12.6 s". The minus sign comes from `shorterBy`, so `shorter` is the positive length
// taken out.
std::string cut(const std::string& count, std::int64_t shorter, const LocaleFormat& format) {
  return count + std::string(T::shorterBy) + format.oneDecimal(static_cast<double>(shorter) / 48000.0) +
         std::string(T::secondsUnit);
}

std::string paletteName(const std::string& palette) {
  static constexpr std::pair<std::string_view, std::string_view> palettes[] = {
      {"midnight", T::midnight}, {"forest", T::forest}, {"paper", T::paper}, {"oxblood", T::oxblood},
      {"graphite", T::graphite}};
  for (const auto& [raw, shown] : palettes)
    if (palette == raw) return std::string(shown);
  // A raw value outside the table is shown as it was stored, so a card for an unlisted palette
  // still names it. The match above is exact, letter case included.
  return palette;
}

// `tail` brings its own leading space: 3 with " covers" gives "3 covers".
std::string counted(std::int64_t n, std::string_view tail) { return number(n) + std::string(tail); }

// `listEnd` begins with the full stop that closes the list, so the items must not end in one.
std::string listed(const std::vector<std::string>& items, const LocaleFormat& format) {
  return format.list(items) + std::string(T::listEnd);
}

// Builds the first text of a card, one overload for each case of `Made`. There is no catch-all
// here, so a case added to the variant without an overload stops the build instead of showing a
// wrong title.
struct Title {
  const LocaleFormat& format;

  std::string operator()(const C::Marks& m) const {
    return cut(counted(sum({m.fillers, m.pauses, m.coughs, m.retakes}), T::cuts), m.shorter, format);
  }
  std::string operator()(const C::Range& m) const { return cut(counted(m.words, T::wordsCut), m.shorter, format); }
  std::string operator()(const C::StudioSound& m) const {
    // A named voice is handled first: its title is the name and the strength, and `on` is read
    // only when the change is to the whole episode.
    if (m.voice) return *m.voice + std::string(T::dot) + number(m.strength) + std::string(T::percent);
    if (m.on) return std::string(T::studioSoundOn) + number(m.strength) + std::string(T::percent);
    return std::string(T::studioSoundOff);
  }
  std::string operator()(const C::Step& m) const {
    const std::string name(ProcessorSteps::name(m.step));
    if (!m.on) return name + std::string(T::off);
    // `amount` is in tenths of a percent, and the integer division drops the last digit: 455 shows
    // as 45%.
    return name + std::string(T::dot) + number(m.amount / 10) + std::string(T::percent);
  }
  std::string operator()(const C::Finish& m) const {
    if (!m.target) return std::string(T::finishedAsMixed);
    // The target is in hundredths, so -1600 is handed to the format as -16.0.
    return std::string(T::finishedFor) + format.signedOneDecimal(static_cast<double>(*m.target) / 100.0) +
           std::string(T::lufs);
  }
  std::string operator()(const C::Tuned&) const { return std::string(T::tuned); }
  std::string operator()(const C::Renamed& m) const { return std::string(T::renamed) + m.title + std::string(T::closeQuote); }
  std::string operator()(const C::Look& m) const { return m.font + std::string(T::on) + paletteName(m.palette); }
  std::string operator()(const C::Names& m) const {
    // The title has room for one count, and added names win: 2 added and 1 removed reads "2 names
    // added". The removed count shows only when nothing was added.
    return m.added >= 1 ? counted(m.added, T::namesAdded) : counted(m.removed, T::namesRemoved);
  }
  std::string operator()(const C::Packaged&) const { return std::string(T::packageWritten); }
  std::string operator()(const C::Covers& m) const { return counted(m.count, T::covers); }
  std::string operator()(const C::Clips& m) const { return counted(m.count, T::clipsRanked); }
  std::string operator()(const C::Clip& m) const { return std::string(T::openQuote) + m.title + std::string(T::clipChanged); }
  std::string operator()(const C::Release& m) const {
    if (!m.at) return std::string(T::goesOutWhenMade);
    return std::string(T::goesOut) + format.time(*m.at);
  }
  std::string operator()(const C::Research& m) const {
    // When everything kept is new, the title gives the total: 5 kept and 5 added reads "5
    // findings". When some were there before, it gives the growth: 7 kept and 2 added reads "+2
    // sources".
    if (m.added >= m.kept) return counted(m.kept, T::findings);
    return "+" + counted(m.added, T::sources);
  }
  std::string operator()(const C::Script& m) const { return counted(m.parts, T::partsWritten); }
  std::string operator()(const C::Voice& m) const {
    // For the whole script the number of parts is left out, whatever `parts` holds.
    return m.whole ? std::string(T::wholeScriptTone) : counted(m.parts, T::partsTone);
  }
  std::string operator()(const C::Scene& m) const {
    return std::string(T::newScript) + number(m.seconds) + std::string(T::secondsUnit);
  }
};

// Builds the second text of a card. Unlike `Title` it ends in a generic overload, which C++ picks
// only when no overload names the case exactly. A new case therefore compiles without a text of
// its own and shows just the undo sentence.
struct Detail {
  const LocaleFormat& format;

  std::string operator()(const C::Marks& m) const {
    std::vector<std::string> items;
    // Kinds with a zero count are left out, so 6 fillers and 3 pauses list two items, while the
    // title still gives their sum, "9 cuts".
    if (m.fillers >= 1) items.push_back(counted(m.fillers, T::fillers));
    if (m.pauses >= 1) items.push_back(counted(m.pauses, T::longPauses));
    if (m.coughs >= 1) items.push_back(counted(m.coughs, T::coughs));
    if (m.retakes >= 1) items.push_back(counted(m.retakes, T::retakes));
    return listed(items, format);
  }
  std::string operator()(const C::Packaged& m) const {
    std::vector<std::string> items;
    if (m.titles >= 1) items.push_back(counted(m.titles, T::titles));
    // Notes are a flag and not a count, so this item is the bare text with no number before it.
    if (m.notes) items.emplace_back(T::showNotes);
    if (m.chapters >= 1) items.push_back(counted(m.chapters, T::chapters));
    return listed(items, format);
  }
  std::string operator()(const C::Tuned& m) const { return counted(m.voices, T::voicesMeasured); }
  std::string operator()(const C::Look&) const { return std::string(T::lookDetail); }
  std::string operator()(const C::Names&) const { return std::string(T::namesDetail); }
  std::string operator()(const C::Covers&) const { return std::string(T::coversDetail); }
  std::string operator()(const C::Clips&) const { return std::string(T::clipsDetail); }
  std::string operator()(const C::Release& m) const {
    return std::string(m.isExplicit ? T::markedExplicit : T::markedClean);
  }
  std::string operator()(const C::Research& m) const { return counted(m.read, T::sourcesRead); }
  std::string operator()(const C::Script& m) const {
    return std::string(T::cites) + number(m.cited) + std::string(T::citedSources);
  }
  std::string operator()(const C::Voice& m) const {
    // With no episodes to count, a sentence of its own replaces "Matched to your last 0 episodes".
    if (m.episodes >= 1) return std::string(T::matchedTo) + counted(m.episodes, T::episodes);
    return std::string(T::noEarlierEpisodes);
  }
  std::string operator()(const C::Scene& m) const { return counted(m.lines, T::linesToRead); }
  // Range, studio sound, step, finish, rename and clip.
  std::string operator()(const auto&) const { return std::string(T::oneUndoStep); }
};

}  // namespace

// std::visit calls the overload for the case `made` holds. The visitor keeps `format` by
// reference, which is enough because it lives only for this call.
std::string ProducerChange::title(const LocaleFormat& format) const { return std::visit(Title{format}, made); }

std::string ProducerChange::detail(const LocaleFormat& format) const { return std::visit(Detail{format}, made); }

}  // namespace Corvane
