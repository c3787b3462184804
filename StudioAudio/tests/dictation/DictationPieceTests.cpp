#include <gtest/gtest.h>

#include <cmath>

#include "DictationFiles.hpp"
#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioAudio/dictation/ScriptedSpeech.hpp"
#include "VezuveVor/time/Frames.hpp"

using namespace StudioAudio;
using Dictation::Piece;
using VezuveVor::TimedWord;

namespace dictation_pieces {

constexpr std::int64_t second = 48000;
constexpr std::int64_t end = VezuveVor::timeLimit;
using Regions = std::vector<AudioCore::FrameRange>;

std::int64_t at(double seconds) { return std::int64_t(std::llround(seconds * double(second))); }

}  // namespace dictation_pieces

using dictation_pieces::at;
using dictation_pieces::end;
using dictation_pieces::Regions;

TEST(DictationPieces, ARecordingIsCutInTheWidestPauseInReachOrElseInItsSpeech) {
  struct Case {
    const char* name;
    Regions voice;
    std::int64_t frames;
    std::vector<Piece> pieces;
  };
  const std::int64_t lap = Dictation::pauseLap, forced = Dictation::speechLap;
  const Case cases[] = {
      {"half a minute is one piece", {{0, at(29)}}, at(30), {{0, end, 0, end}}},
      {"an unknown length is one piece", {}, 0, {{0, end, 0, end}}},
      {"no pause: cut every half minute, heard past the cut",
       {},
       at(70),
       {{0, at(30) + forced, 0, at(30)},
        {at(30) - forced, at(60) + forced, at(30), at(60)},
        {at(60) - forced, end, at(60), end}}},
      {"the widest pause whose middle is past ten seconds, within the pause and a little",
       {{0, at(9)}, {at(10), at(24)}, {at(26), at(27)}, {at(27.5), at(40)}, {at(40.5), at(70)}},
       at(70),
       {{0, at(26) + lap, 0, at(25)},
        {at(24) - lap, at(40.5) + lap, at(25), at(40.25)},
        {at(40) - lap, end, at(40.25), end}}},
      {"a pause past half a minute is out of reach",
       {{0, at(31)}, {at(33), at(50)}},
       at(50),
       {{0, at(30) + forced, 0, at(30)}, {at(30) - forced, end, at(30), end}}},
      {"after a long silence a piece is heard from a second before its voice",
       {{at(10), at(20)}, {at(45), at(50)}},
       at(50),
       {{at(9), at(30) + forced, 0, at(30)}, {at(44), end, at(30), end}}},
      {"a long pause is heard by neither piece but for a second by each voice",
       {{0, at(5)}, {at(40), at(50)}},
       at(50),
       {{0, at(6), 0, at(22.5)}, {at(39), end, at(22.5), end}}},
      {"a long pause ends a piece however short it is",
       {{0, at(4)}, {at(12), at(25)}},
       at(25),
       {{0, at(5), 0, at(8)}, {at(11), end, at(8), end}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Dictation::pieces(c.voice, c.frames), c.pieces) << c.name;

  // A recogniser that hears longer pieces best is cut in a narrower pause nearer their length.
  const Regions voice{{0, at(11)}, {at(13), at(25.75)}, {at(26.25), at(60)}};
  EXPECT_EQ(Dictation::pieces(voice, at(60))[0].keepTo, at(12));
  EXPECT_EQ(Dictation::pieces(voice, at(60), {at(20), at(28)})[0].keepTo, at(26));

  // One content with any pause of some width is cut in the latest such, else in the widest.
  // Pauses of 2 s at 21 s, 0.5 s at 25 s and 0.3 s at 27 s:
  const Regions paused{{0, at(20)}, {at(22), at(24.75)}, {at(25.25), at(26.85)}, {at(27.15), at(60)}};
  EXPECT_EQ(Dictation::pieces(paused, at(60), {at(20), at(28)})[0].keepTo, at(21)) << "the widest";
  EXPECT_EQ(Dictation::pieces(paused, at(60), {at(20), at(28), at(0.4)})[0].keepTo, at(25)) << "the latest of 0.4 s";
  EXPECT_EQ(Dictation::pieces(paused, at(60), {at(20), at(28), at(3)})[0].keepTo, at(21)) << "none so wide";
}

// A take heard as it records: a piece cut in its speech at 28 s whose voice ended at 3 s, with the
// next voice at 29 s, is heard only to 4 s; the next piece still hears from its seam on.
TEST(DictationPieces, ThePieceAfterOneEndedBeforeItsNeighboursVoiceHearsFromTheSeam) {
  const std::vector<AudioCore::FrameRange> voice{{0, at(3)}, {at(29), at(40)}};
  const Piece cut = Dictation::audible({0, at(28) + Dictation::speechLap, 0, at(28)}, voice);
  EXPECT_EQ(cut.to, at(4));
  EXPECT_EQ(Dictation::nextHeardFrom(cut), at(28));
  const Piece spoken{at(5), at(30) + Dictation::speechLap, at(6), at(30)};
  EXPECT_EQ(Dictation::nextHeardFrom(spoken), at(30) - Dictation::speechLap);
}

// A piece with its own voice to 21 s, heard to 21.2 s, is heard on to 29.5 s from its start where
// the next voice goes on, or to the last pause in the 4 s before, but not across a long silence:
// to a second past the voice before it.
TEST(DictationPieces, APieceIsHeardOnIntoTheNextVoiceButNotAcrossALongSilence) {
  struct Case {
    const char* name;
    Regions voice;
    std::int64_t known;
    std::int64_t window;
    std::int64_t onTo;
  };
  const Piece piece{0, at(21.2), 0, at(21)};
  const Case cases[] = {
      {"speech goes on", {{0, at(20.8)}, {at(21.2), at(40)}}, at(60), at(29.5), at(29.5)},
      {"no window", {{0, at(20.8)}, {at(21.2), at(40)}}, at(60), 0, 0},
      {"a pause of 1.5 s is crossed", {{0, at(20.8)}, {at(21.2), at(24)}, {at(25.5), at(40)}}, at(60), at(29.5),
       at(29.5)},
      {"the last pause near the end ends it", {{0, at(20.8)}, {at(21.2), at(26)}, {at(26.3), at(28)}, {at(28.4), at(40)}},
       at(60), at(29.5), at(28.2)},
      {"one across the end, its middle before it", {{0, at(20.8)}, {at(21.2), at(29)}, {at(29.8), at(40)}}, at(60),
       at(29.5), at(29.4)},
      {"nor before all of it is known", {{0, at(20.8)}, {at(21.2), at(26)}, {at(26.3), at(28)}}, at(28.5), at(29.5),
       at(29.5)},
      {"nor in a pause too narrow", {{0, at(20.8)}, {at(21.2), at(28)}, {at(28.1), at(40)}}, at(60), at(29.5), at(29.5)},
      {"a silence of 3 s is not", {{0, at(20.8)}, {at(21.2), at(24)}, {at(27), at(40)}}, at(60), at(29.5), at(25)},
      {"nor one of 3 s at the end of what is known", {{0, at(20.8)}, {at(21.2), at(24)}}, at(27), at(29.5), at(25)},
      {"one of 1 s there may go on into voice", {{0, at(20.8)}, {at(21.2), at(24)}}, at(25), at(29.5), at(29.5)},
      {"its own voice before a long silence", {{0, at(20)}, {at(23.5), at(40)}}, at(60), at(29.5), 0},
  };
  for (const Case& c : cases) {
    const Piece on = Dictation::heardOn(piece, c.voice, c.known, c.window);
    EXPECT_EQ(on.onTo, c.onTo) << c.name;
    EXPECT_EQ(on.heardTo(), std::max(c.onTo, piece.to)) << c.name;
    EXPECT_EQ(Dictation::nextHeardFrom(on), Dictation::nextHeardFrom(piece)) << c.name << ": the next hears from its lap";
  }
  Piece moved = piece;
  moved.onTo = at(40);
  EXPECT_EQ(Dictation::heardOn(moved, Regions{}, at(60), 0).onTo, 0) << "how far it was heard on before is drawn again";
  const Piece last{at(20), end, at(21), end};
  EXPECT_EQ(Dictation::heardOn(last, Regions{{at(20), at(40)}}, at(40), at(29.5)), last) << "the last piece hears to the end";
}

TEST(DictationPieces, APieceKeepsTheWordsWhoseMiddleIsItsOwn) {
  const Piece piece{at(8), at(22), at(10), at(20)};
  auto run = [](std::string text, double start, double duration) { return SpeechResult::Run{std::move(text), true, start, duration}; };
  SpeechResult timed{{run("early", 1, 0.5), {" ", false, 0, 0}, run("in", 2.5, 0.5), {",", false, 0, 0},
                      run("seam", 11.95, 0.2)},
                     true, 0.5, 12};
  SpeechResult untimedInside{{{"plain", false, 0, 0}}, true, 4, 2};
  SpeechResult untimedOutside{{{"late", false, 0, 0}}, true, 12.5, 1};
  SpeechResult empty{{}, true, 13, 0};
  const auto kept = Dictation::kept({timed, untimedInside, untimedOutside, empty}, piece, 8);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].runs, (std::vector<SpeechResult::Run>{run("in", 10.5, 0.5), {",", false, 0, 0}}));
  EXPECT_DOUBLE_EQ(kept[0].start, 8.5);
  EXPECT_EQ(kept[1].text(), "plain");
  EXPECT_DOUBLE_EQ(kept[1].start, 12);
  EXPECT_TRUE(kept[2].runs.empty()) << "a result that had no runs stays as it was, moved";
  EXPECT_DOUBLE_EQ(kept[2].start, 21);
}

TEST(DictationPieces, WordsAreHeldToTheRecording) {
  struct Case {
    const char* name;
    std::vector<TimedWord> words;
    std::int64_t frames;
    std::vector<TimedWord> held;
  };
  const Case cases[] = {
      {"in order", {{"a", 0, 10}, {"b", 10, 20}}, 100, {{"a", 0, 10}, {"b", 10, 20}}},
      {"a start that goes back", {{"a", 50, 60}, {"b", 40, 55}}, 100, {{"a", 50, 60}, {"b", 50, 55}}},
      {"no length", {{"a", 5, 5}, {"b", 7, 3}}, 100, {{"a", 5, 6}, {"b", 7, 8}}},
      {"past the end", {{"a", 90, 120}, {"b", 130, 140}}, 100, {{"a", 90, 100}, {"b", 99, 100}}},
      {"before the start", {{"a", -5, 3}}, 100, {{"a", 0, 3}}},
      {"an empty recording", {{"a", 0, 1}}, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Dictation::ordered(c.words, c.frames), c.held) << c.name;
}

// A file of any kind with no voice given is cut in its pauses, as the engine measures them, rather
// than every 30 s in the middle of words.
TEST(DictationPieces, AFilesOwnPausesCutIt) {
  DictationTest::Folder folder;
  const auto file = folder.path / "talk.wav";
  std::vector<float> samples(std::size_t(at(75)));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const bool pause = (at(20) <= std::int64_t(i) && std::int64_t(i) < at(22)) ||
                       (at(45) <= std::int64_t(i) && std::int64_t(i) < at(47));
    samples[i] = pause ? 0.0f : 0.1f * float(std::sin(double(i) * 0.05) * std::sin(double(i) * 0.0003));
  }
  DictationTest::writeWav(file, 1, samples);
  ScriptedSpeech speech;
  std::vector<double> heardTo;  // seconds heard after each piece
  Dictation::Follow follow{{}, 0, [&](const Dictation::Progress& p) { heardTo.push_back(p.fraction * 75); }};
  ASSERT_TRUE(Dictation::words(file, "en", speech, follow).has_value());
  ASSERT_EQ(heardTo.size(), 3u);
  EXPECT_GT(heardTo[0], 21.0);
  EXPECT_LT(heardTo[0], 22.5) << "the first piece ends in the first pause";
  EXPECT_GT(heardTo[1], 46.0);
  EXPECT_LT(heardTo[1], 47.5) << "the second piece ends in the second pause";
}

// A quiet 75 s file whose voice the dictation plans as three pieces.
struct LongFile {
  DictationTest::Folder folder;
  std::filesystem::path file = folder.path / "long.wav";
  std::vector<AudioCore::FrameRange> voice{{0, at(20)}, {at(22), at(45)}, {at(47), at(75)}};
  std::vector<Piece> planned = Dictation::pieces(voice, at(75));
  LongFile() { DictationTest::writeWav(file, 1, std::vector<float>(std::size_t(at(75)), 0.01f)); }
};

// A 75 s file in three pieces, heard one at a time or two at once: every piece is fed once,
// progress counts them in order, and a stop ends the whole with nothing.
TEST(DictationPieces, ALongFileIsHeardPieceByPieceAndAStopEndsIt) {
  for (int atOnce : {1, 2}) {
    SCOPED_TRACE(atOnce);
    const LongFile recording;
    const auto& [folder, file, voice, planned] = recording;
    ASSERT_EQ(planned.size(), 3u);

    ScriptedSpeech speech;
    speech.atOnce = atOnce;
    EXPECT_EQ(speech.lastOptions.sharing, 1);
    std::vector<Dictation::Progress> seen;
    Dictation::Follow follow{{}, 0, [&](const Dictation::Progress& p) { seen.push_back(p); }};
    ASSERT_EQ(Dictation::words(file, "en", speech, follow, voice), std::vector<TimedWord>{});
    std::int64_t fed = 0;
    {
      std::lock_guard held(speech.fed->lock);
      for (std::int64_t n : speech.fed->blocks) fed += n;
    }
    std::int64_t expected = 0;
    for (const Piece& piece : planned) expected += std::min(piece.to, at(75)) - piece.from;
    EXPECT_EQ(fed, expected) << "each piece with its overlap, read from the file once";
    EXPECT_EQ(speech.lastOptions.sharing, atOnce) << "the transcribers share the recogniser's threads";
    ASSERT_EQ(seen.size(), 3u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].done, i + 1);
      EXPECT_EQ(seen[i].pieces, 3u);
    }
    EXPECT_DOUBLE_EQ(seen.back().fraction, 1.0);

    std::stop_source stop;
    Dictation::Follow stopping{stop.get_token(), 0, [&](const Dictation::Progress& p) {
                                 if (p.done == 1) stop.request_stop();
                               }};
    EXPECT_EQ(Dictation::words(file, "en", speech, stopping, voice), std::nullopt);
  }
}

// A recogniser that hears pieces on into the next: each is read from the file as far as it is heard.
TEST(DictationPieces, APieceHeardOnIsReadThatFar) {
  const LongFile recording;
  ScriptedSpeech speech;
  speech.lengths = {at(10), at(30), 0, at(29.5)};
  const auto planned = Dictation::pieces(recording.voice, at(75), speech.lengths);
  ASSERT_EQ(planned.size(), 3u);
  EXPECT_EQ(planned[0].heardTo(), at(29.5));
  EXPECT_EQ(planned[1].heardTo(), planned[1].from + at(29.5));
  EXPECT_EQ(planned[2].onTo, 0);
  ASSERT_TRUE(Dictation::words(recording.file, "en", speech, {}, recording.voice).has_value());
  std::int64_t fed = 0, expected = 0;
  for (std::int64_t n : speech.fed->blocks) fed += n;
  for (const Piece& piece : planned) expected += std::min(piece.heardTo(), at(75)) - piece.from;
  EXPECT_EQ(fed, expected);
}

// An engine failing on the second of three pieces: the words of the first are kept and the
// second's own stretch named, in the recording's clock. Going on from the part hears it again and
// what follows; going on from its end hears only the rest. The pieces before are not read again.
TEST(DictationPieces, AnEngineFailureKeepsTheWordsBeforeAndNamesThePart) {
  const LongFile recording;
  const auto& [folder, file, voice, planned] = recording;
  ASSERT_EQ(planned.size(), 3u);

  ScriptedSpeech speech;
  SpeechResult said{.runs = {{"Hello", true, 2.0, 0.5}}, .isFinal = true, .start = 0, .duration = 2};
  speech.script = {{0, said}};
  speech.failAfter = at(30);  // within the second piece
  auto heard = Dictation::heardWords(file, "en", speech, {}, voice);
  ASSERT_TRUE(heard.has_value());
  EXPECT_EQ(heard->words, (std::vector<TimedWord>{{"Hello", at(2), at(2.5)}}));
  ASSERT_TRUE(heard->unheard.has_value());
  EXPECT_EQ(*heard->unheard, (Dictation::Unheard{planned[1].keepFrom, planned[1].keepTo}));
  EXPECT_EQ(heard->unheard->sentence("Voice 1"), "Couldn't hear 0:21 to 0:46 of Voice 1: the speech engine failed on it.");
  EXPECT_EQ(Dictation::words(file, "en", speech, {}, voice), std::nullopt) << "no words pass for the whole file";

  // Two at once, the second piece's transcriber fails on it: the same, and the third piece's
  // words, heard beside it, are not kept.
  speech.atOnce = 2;
  speech.failAfter = at(24);
  auto beside = Dictation::heardWords(file, "en", speech, {}, voice);
  ASSERT_TRUE(beside.has_value());
  EXPECT_EQ(beside->words, heard->words);
  EXPECT_EQ(beside->unheard, heard->unheard);
  speech.atOnce = 1;

  speech.failAfter = -1;  // the engine hears it now
  for (const auto& [from, first] : {std::pair{heard->unheard->from, 1}, std::pair{heard->unheard->to, 2}}) {
    speech.fed->blocks.clear();
    auto rest = Dictation::heardWords(file, "en", speech, {{}, 0, {}, from}, voice);
    ASSERT_TRUE(rest.has_value()) << first;
    EXPECT_FALSE(rest->unheard.has_value()) << first;
    const std::int64_t word = planned[std::size_t(first)].from + at(2);
    EXPECT_EQ(rest->words, (std::vector<TimedWord>{{"Hello", word, word + at(0.5)}})) << first;
    std::int64_t fed = 0, expected = 0;
    for (std::int64_t n : speech.fed->blocks) fed += n;
    for (std::size_t i = std::size_t(first); i < planned.size(); ++i) expected += std::min(planned[i].to, at(75)) - planned[i].from;
    EXPECT_EQ(fed, expected) << first;
  }
}

// A piece heard on into the next one's voice timed the next one's first words before their seam
// ("That's wonderful, now." squeezed into the end of the sentence before): the next piece,
// beginning with them, keeps them, and the piece before does not.
TEST(DictationPieces, WordsTheNextPieceBeginsWithAreKeptOnceAtTheSeam) {
  struct Case {
    const char* name;
    std::vector<std::string> before, after;
    std::size_t echo;
  };
  const Case cases[] = {
      {"a sentence heard by both", {"the", "roof", "of", "a", "library.", "That's", "wonderful,", "now."},
       {"That's", "wonderful.", "Now,", "a", "lot"}, 3},
      {"sentences before their own, written over others",
       {"we", "left.", "Absolutely.", "What", "would", "you", "tell"}, {"absolutely", "what", "would", "you", "tell", "them"}, 5},
      {"a sentence's first word, its end not heard", {"at", "some", "point.", "Honestly,"}, {"Honestly,", "it", "was"}, 1},
      {"a reply said again by the other voice", {"we", "are", "done.", "Thank", "you."}, {"Thank", "you.", "Bye."}, 0},
      {"nothing alike", {"one", "two", "three."}, {"four", "five"}, 0},
      {"nothing before", {}, {"four", "five"}, 0},
  };
  for (const Case& c : cases) {
    std::vector<TimedWord> heard, own;
    std::int64_t t = 0;
    for (const std::string& word : c.before) heard.push_back({word, t, t + 100}), t += 100;
    for (const std::string& word : c.after) own.push_back({word, t, t + 100}), t += 100;
    std::vector<TimedWord> joined = heard;
    Dictation::join(joined, own);
    ASSERT_EQ(joined.size(), heard.size() - c.echo + own.size()) << c.name;
    EXPECT_TRUE(std::equal(own.begin(), own.end(), joined.end() - std::ptrdiff_t(own.size()))) << c.name;
  }
  // As results: the words to drop may span results, and runs of no word are not counted.
  auto run = [](std::string text, double start) { return SpeechResult::Run{std::move(text), true, start, 0.2}; };
  std::vector<SpeechResult> heard{{{run("at", 1), run(" some", 1.2)}, true, 1, 1},
                                  {{run(" point.", 2), run(" What's", 2.3), {",", false, 0, 0}}, true, 2, 1},
                                  {{run("the", 3), run(" plan?", 3.2)}, true, 3, 1}};
  Dictation::join(heard, {{{run("What's", 9), run(" the", 9.2), run(" plan?", 9.4), run(" Well,", 10)}, true, 9, 2}});
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].text(), "at some");
  EXPECT_EQ(heard[1].text(), " point.");
  EXPECT_EQ(heard[2].text(), "What's the plan? Well,");
}
