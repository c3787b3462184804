// What the cards and notes say: the texts of the eighteen change kinds in English and in German
// (another decimal mark, another list word, another order of date fields), the notes with each
// brain, and the rehearsal's lines.
#include "ProducerChange.hpp"
#include "ProducerNote.hpp"
#include "ProducerRehearsal.hpp"

#include <gtest/gtest.h>

using namespace Corvane;
using C = ProducerChange;
using N = ProducerNote::Kind;

namespace {

// The expected texts hold the exact characters shown: U+2212 as the minus sign, U+00B7 between
// parts and curly quotation marks, not their ASCII lookalikes.
struct Case {
  C::Made made;
  std::string title;
  std::string detail;
};

// Checks both texts of each row under one locale, and names the kind and the locale when one
// differs.
void expectTexts(const std::vector<Case>& cases, const LocaleFormat& format) {
  for (const auto& c : cases) {
    // The step is random on each run, so the expected texts can only hold as long as the step
    // doesn't enter them.
    const C change{c.made, VezuveVor::UUID::random()};
    EXPECT_EQ(change.title(format), c.title) << C::caseName(c.made.index()) << " in " << format.locale();
    EXPECT_EQ(change.detail(format), c.detail) << C::caseName(c.made.index()) << " in " << format.locale();
  }
}

// Thursday 1 January 2026, 15:30 in Berlin (14:30 UTC).
constexpr std::int64_t newYear = 1767277800;

// Lengths are counted at 48000 to the second: 72000 gives 1.5 s, and 12000 is 0.25 s, which rounds
// to 0.2. Loudness is in hundredths, so -1400 reads as 14.0 below zero and 4 as 0.0 without a
// sign. A step's amount is in tenths of a percent, and 355 shows as 35%.
TEST(ChangeTexts, EveryKindInEnglish) {
  // The locale decides number marks, list words and date order; the time zone decides which clock
  // time an instant shows. Both are fixed here so the results don't depend on the computer running
  // the tests.
  const LocaleFormat english("en_US", "Europe/Berlin");
  // Rows come in pairs where a value switches the wording. Counts of zero drop out of lists, so
  // Marks{3, 0, 2, 0, 72000} totals 5 cuts but names only fillers and coughs. A voice name wins
  // over the on flag, so "Ada" shows even with on false. An unknown palette such as "sunset"
  // appears as stored. Research{5, 5, 9} kept exactly what it added and reads "5 findings", while
  // Research{8, 3, 12} reads "+3 sources".
  expectTexts(
      {
          {C::Marks{3, 0, 2, 0, 72000}, "5 cuts \u00b7 \u22121.5 s", "3 fillers and 2 coughs. One undo step."},
          {C::Marks{1, 2, 3, 4, 4824000}, "10 cuts \u00b7 \u2212100.5 s",
           "1 fillers, 2 long pauses, 3 coughs, and 4 retakes. One undo step."},
          {C::Range{12, 0}, "12 words cut \u00b7 \u22120.0 s", "One undo step."},
          // Halves go to the even tenth: 0.25 s and 0.35 s.
          {C::Range{1, 12000}, "1 words cut \u00b7 \u22120.2 s", "One undo step."},
          {C::Range{1, 16800}, "1 words cut \u00b7 \u22120.4 s", "One undo step."},
          {C::Range{2, 57600000}, "2 words cut \u00b7 \u22121,200.0 s", "One undo step."},
          {C::StudioSound{true, 70, std::nullopt}, "Studio sound on \u00b7 70%", "One undo step."},
          {C::StudioSound{false, 70, std::nullopt}, "Studio sound off", "One undo step."},
          {C::StudioSound{false, 40, "Ada"}, "Ada \u00b7 40%", "One undo step."},
          {C::Step{ProcessorStep::deess, true, 355}, "De-ess \u00b7 35%", "One undo step."},
          {C::Step{ProcessorStep::deess, false, 355}, "De-ess off", "One undo step."},
          {C::Finish{-1400}, "Finished for \u221214.0 LUFS", "One undo step."},
          {C::Finish{std::nullopt}, "Finished as mixed", "One undo step."},
          {C::Finish{4}, "Finished for 0.0 LUFS", "One undo step."},
          {C::Tuned{2}, "Studio sound tuned", "2 voices measured. One undo step."},
          {C::Renamed{"Night shift"}, "Renamed \u201cNight shift\u201d", "One undo step."},
          {C::Look{"forest", "Inter"}, "Inter on Forest", "Covers, clips and scene videos are drawn so. One undo step."},
          {C::Look{"sunset", "Inter"}, "Inter on sunset", "Covers, clips and scene videos are drawn so. One undo step."},
          {C::Names{2, 0}, "2 names added", "Transcripts and captions write them so. One undo step."},
          {C::Names{0, 3}, "3 names removed", "Transcripts and captions write them so. One undo step."},
          {C::Packaged{3, true, 5}, "Package written", "3 titles, show notes, and 5 chapters. One undo step."},
          {C::Packaged{0, true, 0}, "Package written", "show notes. One undo step."},
          {C::Covers{4}, "4 covers", "In your brand kit's colours and type, to choose from. One undo step."},
          {C::Clips{6}, "6 clips ranked", "The best three are picked to render. One undo step."},
          {C::Clip{"The hook"}, "\u201cThe hook\u201d changed", "One undo step."},
          {C::Release{std::nullopt, false, "waveform"}, "Goes out when the files are made", "Marked clean. One undo step."},
          {C::Release{newYear, true, "captions"}, "Goes out Thursday, Jan 1, 3:30\u202fPM", "Marked explicit. One undo step."},
          {C::Research{5, 5, 9}, "5 findings", "9 sources read. One undo step."},
          {C::Research{8, 3, 12}, "+3 sources", "12 sources read. One undo step."},
          {C::Script{5, 4}, "5 parts written", "Cites 4 sources. One undo step."},
          {C::Voice{5, true, 3}, "Whole script \u00b7 tone", "Matched to your last 3 episodes"},
          {C::Voice{2, false, 0}, "2 parts \u00b7 tone", "No earlier episodes to learn from yet: written to be said aloud"},
          {C::Scene{9, 31}, "New script \u00b7 31 s", "9 lines to read. One undo step."},
      },
      english);
}

// Only numbers, list words and dates change with the locale; the sentences around them stay
// English. In German 57600000 becomes 1.200,0 s, with point and comma swapped, and a list of three
// has no comma before "und".
TEST(ChangeTexts, NumbersListsAndTimesFollowTheLocale) {
  const LocaleFormat german("de_DE", "Europe/Berlin");
  expectTexts(
      {
          {C::Marks{3, 0, 2, 0, 72000}, "5 cuts \u00b7 \u22121,5 s", "3 fillers und 2 coughs. One undo step."},
          {C::Range{2, 57600000}, "2 words cut \u00b7 \u22121.200,0 s", "One undo step."},
          {C::Finish{-2300}, "Finished for \u221223,0 LUFS", "One undo step."},
          {C::Packaged{3, true, 5}, "Package written", "3 titles, show notes und 5 chapters. One undo step."},
          {C::Release{newYear, false, "chapters"}, "Goes out Donnerstag, 1. Jan., 15:30", "Marked clean. One undo step."},
      },
      german);
  // The same instant in another time zone.
  const LocaleFormat tokyo("en_US", "Asia/Tokyo");
  // 14:30 UTC is 23:30 in Tokyo, nine hours ahead, so the day stays Thursday and only the clock
  // time moves. The step can be left empty because only the title is read.
  EXPECT_EQ((C{C::Release{newYear, false, "waveform"}, {}}.title(tokyo)), "Goes out Thursday, Jan 1, 11:30\u202fPM");
}

// Each text starts from the brain's display name, not its raw value: claudeCode reads "Claude
// Code" and hosted reads "Hosted Producer".
TEST(NoteTexts, BrainNotesNameTheirBrain) {
  EXPECT_EQ(ProducerNote(N::limit, Brain::hosted).text(),
            "Hosted Producer has reached its usage limit. Try again later, or choose another in Settings.");
  EXPECT_EQ(ProducerNote(N::signedOut, Brain::codex).text(),
            "Codex isn't signed in. Sign in to it in a terminal, then ask again.");
  // The hosted brain is signed in to through Corvane's own account.
  EXPECT_EQ(ProducerNote(N::signedOut, Brain::hosted).text(),
            "Hosted Producer needs an account: sign in to Corvane in Settings, then ask again.");
  EXPECT_EQ(ProducerNote(N::missing, Brain::claudeCode).text(),
            "Claude Code isn't on this computer anymore. Choose what powers the Producer in Settings.");
  EXPECT_EQ(ProducerNote(N::unreachable, Brain::builtIn).text(),
            "Built-in model couldn't be reached. Check the connection and ask again.");
  EXPECT_EQ(ProducerNote(N::failed, Brain::claudeCode).text(), "Claude Code stopped with an error. Ask again.");
  EXPECT_EQ(ProducerNote(N::notReady).text(), "The local model isn't ready on this computer. Choose another in Settings.");
  EXPECT_EQ(ProducerNote(N::noLocalModel).text(),
            "The Producer needs Claude Code or Codex installed on this computer, or a local chat server such as "
            "llama.cpp or Ollama named under Local model in Settings.");
  EXPECT_EQ(ProducerNote(N::stopped).text(), "Stopped.");
  // No text names another platform's facilities.
  for (std::size_t k = 0; k < ProducerNote::kinds; ++k)
    for (const Brain brain : Brains::all) {
      // The cast relies on the kinds being numbered from 0 without gaps. A brain is passed even
      // for kinds that don't concern one, so 17 kinds and 4 brains give 68 texts.
      const std::string text = ProducerNote(static_cast<N>(k), brain).text();
      // The search is case-sensitive on purpose of the wording above: "in a terminal" passes,
      // while "Terminal" as a name would fail. Plain "Settings" passes too.
      for (const char* word : {"Mac", "Apple", "Terminal", "System Settings"})
        EXPECT_EQ(text.find(word), std::string::npos) << text;
    }
}

TEST(RehearsalTexts, TitleAndDetail) {
  struct Case {
    ProducerRehearsal rehearsal;
    std::string title, detail;
  };
  // At 48000 to the second, 13056000 is 272 s, or 4:32. The Guest row is 3725 s plus 47999, one
  // short of the next second; the remainder is dropped, giving 1:02:05. A negative length shows as
  // 0:00. An empty part falls back to the number, as in "Part 3", and a crutch count without a
  // crutch word is left out of the detail.
  const Case cases[] = {
      {{"", 3, 13056000, std::nullopt, std::nullopt, 5}, "Rehearsal \u00b7 Part 3", "4:32"},
      {{"Cold open", 1, 13056000, 142, "um", 7}, "Rehearsal \u00b7 Cold open",
       "4:32 \u00b7 142 words a minute \u00b7 \u201cum\u201d 7 times"},
      {{"Guest", 2, 178800000 + 47999, std::nullopt, "so", 2}, "Rehearsal \u00b7 Guest", "1:02:05 \u00b7 \u201cso\u201d 2 times"},
      {{"", 1, -5, std::nullopt, std::nullopt, 0}, "Rehearsal \u00b7 Part 1", "0:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.rehearsal.title(), c.title);
    EXPECT_EQ(c.rehearsal.detail(), c.detail);
  }
}

}  // namespace
