#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StudioAudio/dictation/VoicePlacement.hpp"

using namespace StudioAudio::VoicePlacement;

namespace voice_placement {

struct Said {
  std::string text;
  double start, end;  // Whisper's aligned times
};

std::vector<Timed> timed(const std::vector<Said>& said) {
  std::vector<Timed> out;
  for (const Said& s : said) out.push_back({s.start, s.end, breakAfter(s.text), s.text.size() + 1});
  return out;
}

}  // namespace voice_placement

// The end of a piece of one person's track: "... a small pump does the rest.", five seconds of
// the other person talking, then this person's short reply "Beans.", which Whisper passed over. Its
// aligned times make the last word last until the segment's end, over the reply's voice.
TEST(VoicePlacement, AShortReplyPassedOverIsHeardAgainAndTakesNoWordOfTheSentenceBefore) {
  const std::vector<voice_placement::Said> said{{"a", 18.86, 19.14},     {"small", 19.14, 19.36},
                                                {"pump", 19.36, 19.58},  {"does", 19.58, 19.78},
                                                {"the", 19.78, 20.50},   {"rest.", 20.50, 26.02}};
  std::vector<Timed> words = voice_placement::timed(said);
  std::vector<double> starts;
  for (const Timed& word : words) starts.push_back(word.start);
  const Placement placed = placeInVoice(words, {{18.80, 20.14}, {25.31, 26.00}});
  ASSERT_EQ(placed.runOf.size(), said.size());
  for (std::size_t w = 0; w < said.size(); ++w) EXPECT_EQ(placed.runOf[w], 0u) << said[w].text;
  EXPECT_NEAR(words.back().end, 20.14, 1e-9);
  const auto again = underheard(placed, words, starts);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again.front(), (std::pair<std::size_t, std::size_t>{1, 1}));
}

// Windows of an interview whose first sentences the smallest model passed over (Whisper's own
// words and times): the short turns just before the stretch heard again, with no word or one word
// of a later sentence in their voice, are heard again with it, as one stretch.
TEST(VoicePlacement, ShortTurnsJustBeforeAStretchPassedOverAreHeardAgainWithIt) {
  struct Case {
    const char* name;
    std::vector<voice_placement::Said> said;
    std::vector<Stretch> runs;
    std::vector<std::pair<std::size_t, std::size_t>> again;
  };
  const Case cases[] = {
      // "Four in the morning?" before a stretch of "Uh, uh, Clara".
      {"a question with no word",
       {{"Uh,", 4.30, 11.10}, {"uh,", 11.10, 13.78}, {"Clara,", 13.78, 14.50}, {"thank", 14.50, 14.76},
        {"you", 14.76, 14.92}, {"so", 14.92, 15.20}, {"much", 15.20, 15.40}, {"for", 15.40, 15.78},
        {"coming", 15.78, 16.10}, {"in", 16.10, 16.66}, {"today.", 16.66, 18.44}, {"That", 18.44, 18.86},
        {"sounds", 18.86, 19.10}, {"like", 19.10, 19.22}, {"a", 19.22, 19.44}, {"good", 19.44, 19.86},
        {"mother.", 19.86, 20.52}},
       {{1.18, 2.04}, {3.45, 4.90}, {6.42, 9.70}, {9.94, 11.82}, {12.21, 12.94}, {13.31, 13.84}, {14.19, 16.65},
        {18.18, 19.73}},
       {{0, 6}}},
      // "Why beans?", "And did you?" between the sentences before and after them, passed over
      // too, with "sweet" of "Um, yes, in a sweet way" timed in the second question's voice.
      {"two questions between sentences passed over",
       {{"on", 1.54, 1.78}, {"a", 1.78, 10.32}, {"sweet", 10.32, 18.64}, {"way", 18.64, 19.08},
        {"every", 19.08, 19.38}, {"June", 19.38, 19.58}, {"the", 19.58, 19.90}, {"children", 19.90, 20.18},
        {"come", 20.18, 20.44}, {"up", 20.44, 20.72}, {"in", 20.72, 21.30}, {"pairs.", 21.30, 21.50}},
       {{1.32, 6.63}, {7.74, 8.72}, {9.99, 10.81}, {11.66, 12.26}, {12.56, 15.42}, {16.86, 21.19}},
       {{0, 4}}},
      // A turn that holds its word is left as it was heard.
      {"a reply heard whole",
       {{"Beans.", 1.20, 1.70}, {"on", 3.10, 3.40}, {"a", 3.40, 9.00}},
       {{1.20, 1.70}, {2.80, 8.40}},
       {{1, 1}}},
  };
  for (const Case& c : cases) {
    std::vector<Timed> words = voice_placement::timed(c.said);
    std::vector<double> starts;
    for (const Timed& word : words) starts.push_back(word.start);
    const Placement placed = placeInVoice(words, c.runs);
    EXPECT_EQ(underheard(placed, words, starts), c.again) << c.name;
  }
}

// A run of voice that a heard word begins near, too short to be a word (a click, a breath) or
// close to other voice, is not heard again; nor is a run that holds its words.
TEST(VoicePlacement, OnlyVoiceNoWordWasHeardInIsHeardAgain) {
  struct Case {
    const char* name;
    std::vector<voice_placement::Said> said;
    std::vector<Stretch> runs;
    std::size_t again;
  };
  const Case cases[] = {
      {"every run holds its words", {{"Right.", 1.0, 1.4}, {"Lovely.", 3.0, 3.5}}, {{1.0, 1.4}, {3.0, 3.5}}, 0},
      {"a click after the words", {{"Right.", 1.0, 1.4}}, {{1.0, 1.4}, {3.0, 3.1}}, 0},
      {"a reply after the words", {{"Right.", 1.0, 1.4}}, {{1.0, 1.4}, {3.0, 3.5}}, 1},
      {"a reply before the words", {{"Right.", 3.0, 3.4}}, {{1.0, 1.5}, {3.0, 3.4}}, 1},
      {"a word of a list read with pauses", {{"Right.", 1.0, 1.4}}, {{1.0, 1.4}, {1.66, 2.1}}, 0},
      // The smallest model gave up on a list of eight clips after its first words: the clips
      // it left, close together, are heard again as one stretch.
      {"a list given up after its first words",
       {{"front,", 0.90, 1.78}, {"left", 1.78, 15.55}, {"Hussain.", 15.55, 16.88}},
       {{0.50, 0.88}, {1.14, 1.60}, {2.61, 2.99}, {3.24, 3.74}, {4.75, 5.13}, {5.39, 5.90}, {6.90, 7.35},
        {7.62, 8.08}, {9.09, 9.54}, {9.82, 10.26}, {11.27, 11.72}, {11.99, 12.51}, {13.52, 14.04}, {14.31, 14.81},
        {15.81, 16.33}, {16.61, 17.05}},
       1},
      {"two words a lagging alignment left a run apart", {{"Front", 0.9, 2.4}, {"right.", 2.4, 4.0}},
       {{0.5, 0.9}, {1.2, 1.6}, {2.6, 3.0}, {3.3, 3.8}}, 0},
      // "Water early, before the sun is high." left out at a window's start, and the first word
      // of the sentence after it timed inside its voice.
      {"a sentence passed over with a word of the next inside it",
       {{"Leeds.", 0.4, 1.0}, {"I'm", 3.6, 3.8}, {"Daniel,", 6.2, 6.7}, {"hello.", 6.7, 7.4}},
       {{0.4, 1.0}, {2.5, 3.3}, {3.5, 4.7}, {6.2, 7.5}}, 1},
      {"a sentence heard whole", {{"Water", 2.5, 2.8}, {"early,", 2.8, 3.3}, {"before", 3.5, 3.8}, {"the", 3.8, 3.9},
                                  {"sun", 3.9, 4.1}, {"is", 4.1, 4.3}, {"high.", 4.3, 4.7}},
       {{2.5, 3.3}, {3.5, 4.7}}, 0},
  };
  for (const Case& c : cases) {
    std::vector<Timed> words = voice_placement::timed(c.said);
    std::vector<double> starts;
    for (const Timed& word : words) starts.push_back(word.start);
    const Placement placed = placeInVoice(words, c.runs);
    EXPECT_EQ(underheard(placed, words, starts).size(), c.again) << c.name;
  }
}

// A speaker check read as clips of two words, the words split by an edit (0.26 s of digital
// silence) and the clips by a second, on a room's noise floor: each word goes to its own run of
// voice, though Whisper writes the list as one clause and its times lag the voice.
TEST(VoicePlacement, AListReadWithPausesHasEachWordInItsOwnVoice) {
  struct Case {
    const char* name;
    std::vector<voice_placement::Said> said;
    std::vector<Stretch> runs;
  };
  const std::vector<Stretch> eightClips = {
      {0.51, 0.92},   {1.18, 1.64},   {2.65, 3.06},   {3.32, 3.78},   {4.78, 5.19},   {5.45, 6.00},
      {7.00, 7.53},   {7.80, 8.26},   {9.26, 9.79},   {10.09, 10.51}, {11.53, 12.09}, {12.35, 12.87},
      {13.87, 14.34}, {14.61, 15.07}, {16.07, 16.54}, {16.80, 17.24}};
  const Case cases[] = {
      {"no commas",
       {{"front", 0.72, 1.30}, {"left", 1.30, 2.80}, {"front", 2.80, 3.50}, {"right", 3.50, 4.94}},
       {{0.51, 0.91}, {1.17, 1.63}, {2.65, 3.05}, {3.31, 3.75}}},
      {"a comma in each clip",
       {{"front,", 1.04, 1.76}, {"left", 1.76, 3.90}, {"front,", 3.90, 4.62}, {"right", 4.62, 6.64}},
       {{0.81, 1.28}, {1.55, 2.15}, {3.77, 4.16}, {4.42, 4.87}}},
      // All eight clips: the default model's times each lie in their word's voice, a period after
      // every clip; the smallest model's lag past their voice into the pause after it, no period.
      // (Before, the default model's words each went to the clip before theirs, where the list's
      // breaks then fell at the periods and the seconds of silence.)
      {"eight clips, the default model",
       {{"Front", 0.72, 1.30}, {"left.", 1.30, 2.84}, {"front", 2.84, 3.50}, {"right.", 3.50, 4.98},
        {"front", 4.98, 5.80}, {"center.", 5.80, 7.16}, {"rear", 7.16, 7.92}, {"left.", 7.92, 9.48},
        {"rear", 9.48, 10.26}, {"right.", 10.26, 11.74}, {"rear", 11.74, 12.66}, {"center.", 12.66, 14.22},
        {"side", 14.22, 14.72}, {"left.", 14.72, 16.38}, {"side", 16.38, 16.98}, {"right.", 16.98, 19.00}},
       eightClips},
      {"eight clips, the smallest model",
       {{"Front", 0.94, 2.40}, {"left", 2.40, 3.12}, {"front", 3.12, 4.62}, {"right", 4.62, 5.24},
        {"front", 5.24, 6.64}, {"center", 6.64, 7.60}, {"rear", 7.60, 9.08}, {"left", 9.08, 9.82},
        {"rear", 9.82, 10.74}, {"right", 10.74, 12.14}, {"rear", 12.14, 12.98}, {"center", 12.98, 14.40},
        {"side", 14.40, 15.92}, {"left", 15.92, 16.60}, {"side", 16.60, 17.04}, {"right", 17.04, 19.00}},
       eightClips},
      // Another reading of the last three clips: the smallest model's "rear" and "side" lag past
      // the next clip's first voice.
      {"the smallest model's lag into the next clip",
       {{"rear,", 12.10, 12.60}, {"center", 12.60, 14.12}, {"side,", 14.12, 15.46}, {"left", 15.46, 16.66},
        {"side,", 16.66, 17.44}, {"right", 17.44, 19.00}},
       {{11.27, 11.72}, {11.99, 12.51}, {13.52, 14.04}, {14.31, 14.81}, {15.81, 16.33}, {16.61, 17.05}}},
  };
  for (const Case& c : cases) {
    std::vector<Timed> words = voice_placement::timed(c.said);
    const Placement placed = placeInVoice(words, c.runs);
    ASSERT_EQ(placed.runOf.size(), c.said.size()) << c.name;
    for (std::size_t w = 0; w < c.said.size(); ++w) {
      EXPECT_EQ(placed.runOf[w], w) << c.name << ": " << c.said[w].text;
      EXPECT_NEAR(words[w].start, c.runs[w].first, 1e-9) << c.name << ": " << c.said[w].text;
    }
  }
}

// The smallest model, told to go on to a window's last voice, wrote its last sentence twice; the
// placement squeezed both into the voice of one. A sentence said twice has voice for both.
TEST(VoicePlacement, ASentenceWrittenTwiceInTheVoiceOfOneIsFoundAsAnEcho) {
  const std::vector<std::string> sentence{"It", "was", "a", "pleasure.", "Come", "and", "visit", "us."};
  std::vector<std::string> texts{"Thanks."};
  texts.insert(texts.end(), sentence.begin(), sentence.end());
  texts.insert(texts.end(), sentence.begin(), sentence.end());
  const auto placedIn = [&](std::vector<Stretch> runs) {
    std::vector<voice_placement::Said> said{{"Thanks.", 0.5, 1.0}};
    double t = 2.0;
    for (std::size_t i = 1; i < texts.size(); ++i, t += 0.2) said.push_back({texts[i], t, t + 0.2});
    std::vector<Timed> words = voice_placement::timed(said);
    const Placement placed = placeInVoice(words, std::move(runs));
    return echoes(texts, placed, words);
  };
  const auto once = placedIn({{0.5, 1.0}, {2.0, 4.2}});
  ASSERT_EQ(once.size(), 1u);
  EXPECT_EQ(once.front(), (std::pair<std::size_t, std::size_t>{9, 8}));
  EXPECT_TRUE(placedIn({{0.5, 1.0}, {2.0, 4.2}, {4.8, 7.0}}).empty()) << "said twice";
  EXPECT_TRUE(placedIn({{0.5, 1.0}, {2.0, 6.5}}).empty()) << "voice for both, without a pause";
}

// The smallest model heard a window's last sentence without its first words, and the next window
// the whole sentence: the end written first is an echo of it where the voice holds the sentence once.
TEST(VoicePlacement, ASentencesEndWrittenBeforeTheWholeSentenceIsAnEcho) {
  const std::vector<std::string> texts{"library?", "at", "the", "beginning.", "But", "start", "at", "the", "beginning,", "what", "were", "you", "doing?"};
  const auto placedIn = [&](std::vector<Stretch> runs) {
    std::vector<voice_placement::Said> said{{texts[0], 0.5, 1.0}};
    double t = 2.0;
    for (std::size_t i = 1; i < texts.size(); ++i, t += 0.2) said.push_back({texts[i], t, t + 0.2});
    std::vector<Timed> words = voice_placement::timed(said);
    const Placement placed = placeInVoice(words, std::move(runs));
    return echoes(texts, placed, words);
  };
  const auto once = placedIn({{0.5, 1.0}, {2.0, 3.3}, {3.6, 4.6}});
  ASSERT_EQ(once.size(), 1u);
  EXPECT_EQ(once.front(), (std::pair<std::size_t, std::size_t>{1, 3}));
  EXPECT_TRUE(placedIn({{0.5, 1.0}, {2.0, 3.0}, {3.4, 5.4}, {5.8, 6.8}}).empty()) << "said twice";
}

// A phrase written three times running or more (a word five times) is a loop, however it is
// written; fewer copies, a phrase said again later, and a word said three times are none.
TEST(VoicePlacement, APhraseWrittenOverAndOverIsALoop) {
  const auto words = [](const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t space = text.find(' ', at);
      out.push_back(text.substr(at, space - at));
      at = space == std::string::npos ? text.size() : space + 1;
    }
    return out;
  };
  struct Case {
    std::string text;
    std::vector<Loop> found;
  };
  const std::string phrase = "I don't know how much I can do.";
  const Case cases[] = {
      {"So " + phrase + " " + phrase + " " + phrase + " Then we left.", {{1, 8, 3}}},
      {phrase + " I don't know how much I can do, I don't KNOW how much I can do! " + phrase + " Right.", {{0, 8, 4}}},
      {"Well, " + phrase + " " + phrase + " Right.", {}},
      {phrase + " Then later, " + phrase + " And " + phrase, {}},
      {"No, no, no, it was fine.", {}},
      {"the the the the the hives", {{0, 1, 5}}},
      {"We went. We went. We went. We went home.", {{0, 2, 4}}},
  };
  for (const Case& c : cases) {
    const auto found = loops(words(c.text));
    ASSERT_EQ(found.size(), c.found.size()) << c.text;
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].first, c.found[i].first) << c.text;
      EXPECT_EQ(found[i].length, c.found[i].length) << c.text;
      EXPECT_EQ(found[i].copies, c.found[i].copies) << c.text;
    }
  }
}

// The alignment put the first word of the next sentence, "What", in the pause after "pleasure.",
// 1.6 s before its voice: it starts where its voice starts, and the sentence before keeps its end.
TEST(VoicePlacement, ASentencesFirstWordTimedInThePauseBeforeItStartsWhereItsVoiceDoes) {
  const std::vector<voice_placement::Said> said{{"a", 336.9, 337.1},     {"real", 337.1, 337.5},
                                                {"pleasure.", 337.5, 338.0}, {"What", 338.05, 338.25},
                                                {"about", 339.9, 340.2}, {"the", 340.2, 340.3},
                                                {"weekends", 340.3, 340.8}, {"away?", 340.8, 341.3}};
  std::vector<Timed> words = voice_placement::timed(said);
  const Placement placed = placeInVoice(words, {{336.85, 338.27}, {339.84, 341.30}});
  ASSERT_EQ(placed.runOf.size(), said.size());
  EXPECT_EQ(placed.runOf[3], 1u);
  EXPECT_NEAR(words[3].start, 339.84, 1e-9);
  EXPECT_NEAR(words[2].end, 338.27, 1e-9);
  // A word that ends a sentence of its own ("Right.") stays where it was said.
  std::vector<Timed> reply = voice_placement::timed({{"fine.", 10.0, 10.4}, {"Right.", 10.5, 10.8}, {"So", 12.0, 12.2}, {"then", 12.2, 12.5}});
  const Placement kept = placeInVoice(reply, {{9.6, 10.9}, {12.0, 12.6}});
  EXPECT_EQ(kept.runOf[1], 0u);
}
