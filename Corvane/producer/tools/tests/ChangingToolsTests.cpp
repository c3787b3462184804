/*
 * Runs the tools that change or measure an open episode and checks their answers, the undo steps
 * and the reported changes. Most calls go through changed, which is given the expected kind of
 * step, or refused, which is given the exact refusal; plain call serves where neither fits.
 * Lengths in reports are frames at 48000 a second, so 72000 is 1.5 s. Calls within one test share
 * an episode and build on each other. The measuring tests put their own functions in place of the
 * audio work.
 */
#include "StudioToolsFixture.hpp"

#include "Change.hpp"

using namespace Corvane;
using namespace Corvane::testing;

namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class ChangingTools : public ToolsTest {};

}  // namespace

TEST_F(ChangingTools, RemovesMarksAsOneStep) {
  // “cough” counts once although it is given twice, and “wind”, which is no known kind, is passed
  // over because others are valid.
  EXPECT_EQ(changed("remove_marks", R"({"kinds": ["filler", "cough", "cough", "wind"]})", Change::removeMarked),
            "Took out 1 coughs, 2 fillers, 1.5 s in all, as one undo step.");
  // The counts follow the order filler, pause, cough, retake; the last number is the length in
  // frames.
  EXPECT_EQ(changes.back().made, ProducerChange::Made(ProducerChange::Marks{2, 0, 1, 0, 72000}));
  EXPECT_EQ(episode->episode().cuts.size(), 3u);
  // A single text serves as a list of one. The fillers are cut by now, so the call finds nothing
  // and, as the next line shows, reports nothing.
  EXPECT_EQ(call(QStringLiteral("remove_marks"), R"({"kinds": "filler"})").text,
            QStringLiteral("Nothing of that is marked and still heard."));
  EXPECT_EQ(changes.size(), 1u);
  EXPECT_EQ(call(QStringLiteral("undo_last_change")).text, QStringLiteral("Took back the last change (removeMarked)."));
  // One undo clears all three cuts, which proves they were made as one step.
  EXPECT_TRUE(episode->episode().cuts.empty());
  EXPECT_FALSE(episode->canUndo());
  const auto nothing = call(QStringLiteral("undo_last_change"));
  EXPECT_TRUE(nothing.failed);
  EXPECT_EQ(nothing.text, QStringLiteral("There is nothing to undo."));
}

// “0:01” lies 0.2 s past the end of “um” and 7.7 lies 1.9 s past the end of “uh”, so both are kept
// in the first call. The bare number 7.7 is read as a clock text in seconds.
TEST_F(ChangingTools, KeepsMarksNearTheTimesGiven) {
  // "um" lies at 0.5 to 0.8 s and "uh" at 5.5 to 5.8 s: 7.9 s is 2.1 s past "uh", 7.7 s is not.
  EXPECT_EQ(call(QStringLiteral("remove_marks"), R"({"kinds": ["filler"], "keep": ["0:01", 7.7]})").text,
            QStringLiteral("Every one of them is near a time to keep."));
  EXPECT_FALSE(episode->canUndo());
  // With only 7.7 s to keep, “um” is 6.9 s away and is cut. The 0.4 s taken out is a little more
  // than the word's own 0.3 s.
  EXPECT_EQ(changed("remove_marks", R"({"kinds": ["filler"], "keep": ["0:07.7"]})", Change::removeMarked),
            "Took out 1 fillers, 0.4 s in all, as one undo step; kept 1 near the times given.");
  EXPECT_EQ(changes.back().made, ProducerChange::Made(ProducerChange::Marks{1, 0, 0, 0, 19200}));
}

TEST_F(ChangingTools, CutsRenamesAndSetsTheRelease) {
  // The times given are 2.7 s apart but 4.0 s goes out: the answer and the 192000 frames tell what
  // was removed, not what was asked for.
  EXPECT_EQ(changed("cut_range", R"({"from": "0:05", "to": "0:07.7"})", Change::cut),
            "Cut 6 words, 4.0 s, as one undo step.");
  EXPECT_EQ(changes.back().made, ProducerChange::Made(ProducerChange::Range{6, 192000}));
  // The doubled backslash leaves an escaped line break in the JSON, so the title arrives with a
  // real one at its end; it is trimmed away with the outer spaces.
  EXPECT_EQ(changed("rename_episode", "{\"title\": \"  Sleep talk \\n\"}", Change::rename),
            "The episode is now called “Sleep talk”.");
  EXPECT_EQ(episode->episode().title, "Sleep talk");
  EXPECT_EQ(changes.back().made, ProducerChange::Made(ProducerChange::Renamed{"Sleep talk"}));
  EXPECT_EQ(changed("set_release", R"({"when": "2025-11-21 06:00", "look": "chapters"})", Change::release),
            "Set as one undo step: goes out Friday 2025-11-21 06:00 local time; marked clean; video look chapters.");
  // This is 06:00 in UTC, so the expectation holds only where local time is UTC. The test below
  // refuses 2025-11-19 06:00 as passed, so the present the tools go by must lie between these two
  // dates.
  EXPECT_EQ(episode->episode().release.at, 1763704800);
  // “now” is taken in any case and with spaces around it. A look that is not a text counts as not
  // given, so chapters stays, whereas an unknown text is refused.
  EXPECT_EQ(changed("set_release", R"({"when": " NOW ", "explicit": true, "look": 5})", Change::release),
            "Set as one undo step: goes out when the person makes the files; marked explicit; video look chapters.");
  EXPECT_EQ(changes.back().made, ProducerChange::Made(ProducerChange::Release{std::nullopt, true, "chapters"}));
  // Only the first 47 bytes are compared, which leaves open how the seconds are written; the
  // stored time, 30 s after the earlier one, is checked exactly.
  EXPECT_EQ(changed("set_release", R"({"when": "2025-11-21T06:00:30"})", Change::release).substr(0, 47),
            "Set as one undo step: goes out Friday 2025-11-2");
  EXPECT_EQ(episode->episode().release.at, 1763704830);
  EXPECT_EQ(changes.size(), 5u);
}

// All cases run on one episode. That works because none may change it, and the last case confirms
// it: there must still be nothing to undo.
TEST_F(ChangingTools, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    // Passed on as raw bytes, so they need not be valid JSON. “not json” and a title with broken
    // UTF-8 both decode to empty arguments, and the tool then answers as if the key were missing.
    const char* arguments;
    // Times in an answer drop their fractions, so the range from 0:02.7 to 0:04.9 is named as 0:02
    // and 0:04.
    const char* text;
  };
  // One bad item in keep refuses the call, while unknown kinds count only when no known one is
  // left. A time of 1e300 or -1 is a number but no clock text. A release time that has passed is
  // reported ahead of the unknown look beside it. “yes” is no flag and reads as not given, so with
  // “now” nothing changes. The loudness target must be a text: -16 without quotes counts as
  // missing.
  const Case cases[] = {
      {"remove_marks", R"({"kinds": ["laugh", "marker"]})", "kinds holds at least one of filler, pause, cough, retake."},
      {"remove_marks", R"({"kinds": ["Filler"]})", "kinds holds at least one of filler, pause, cough, retake."},
      {"remove_marks", "not json", "kinds holds at least one of filler, pause, cough, retake."},
      {"remove_marks", R"({"kinds": ["filler"], "keep": ["0:01", "soon"]})",
       "keep holds times like 12:40; “soon” is not one."},
      {"cut_range", R"({"from": "0:05"})", "from and to are needed."},
      {"cut_range", R"({"to": "0:05"})", "from and to are needed."},
      {"cut_range", R"({"from": "0:05", "to": "0:05"})", "to comes after from."},
      {"cut_range", R"({"from": "0:02.7", "to": "0:04.9"})", "No whole word is heard between 0:02 and 0:04."},
      {"cut_range", R"({"from": "0:01", "to": 1e300})", "to is a time like 12:40 or 1:02:03."},
      {"cut_range", R"({"from": -1, "to": 3})", "from is a time like 12:40 or 1:02:03."},
      {"rename_episode", R"({"title": " \t "})", "title is needed."},
      {"rename_episode", R"({"title": "Dreams"})", "It is already so; nothing changed."},
      {"rename_episode", "{\"title\": \"\xc3\x28\"}", "title is needed."},  // not UTF-8
      {"set_release", "{}", "It is already so; nothing changed."},
      {"set_release", R"({"when": "2026-11-19"})", "when is now, or a local date and time like 2026-11-19 06:00."},
      {"set_release", R"({"when": "2026-02-30 06:00"})", "when is now, or a local date and time like 2026-11-19 06:00."},
      {"set_release", R"({"when": "2025-11-19 06:00", "look": "bars"})",
       "2025-11-19 06:00 has passed; give a time to come, or now."},
      {"set_release", R"({"look": "Waveform"})", "look is waveform, captions or chapters."},
      {"set_release", R"({"when": "now", "explicit": "yes"})", "It is already so; nothing changed."},
      {"set_studio_sound", "{}", "Give on, strength or both."},
      {"set_studio_sound", R"({"strength": 101})", "strength is 0 to 100."},
      {"set_studio_sound", R"({"strength": -5})", "strength is 0 to 100."},
      {"set_studio_sound", R"({"on": false})", "Studio sound already is so; nothing changed."},
      {"set_studio_sound", R"({"on": true, "voice": "Bob"})", "No voice is called “Bob”; the voices are Ann, Voice 2."},
      {"set_processor", R"({"on": true})", "step is needed."},
      {"set_processor", R"({"step": "Clean", "on": true})", "step is one of clean, room, breaths, tone, deess, level, compress."},
      {"set_processor", R"({"step": "loudness", "on": true})", "step is one of clean, room, breaths, tone, deess, level, compress."},
      {"set_processor", R"({"step": "room"})", "Give on, amount or both."},
      {"set_processor", R"({"step": "room", "amount": 101})", "amount is 0 to 100."},
      {"set_processor", R"({"step": "compress", "on": false})", "Studio sound already is so; nothing changed."},
      {"set_loudness_target", "{}", "target is needed."},
      {"set_loudness_target", R"({"target": "+-16"})", "target is -16, -14, -18, -23 or “as mixed”."},
      {"set_loudness_target", R"({"target": "-16.0"})", "target is -16, -14, -18, -23 or “as mixed”."},
      {"set_loudness_target", R"({"target": "-16 LUFS"})", "target is -16, -14, -18, -23 or “as mixed”."},
      {"set_loudness_target", R"({"target": -16})", "target is needed."},
      {"set_loudness_target", R"({"target": "-15"})", "target is -16, -14, -18, -23 or “as mixed”."},
      {"undo_last_change", "{}", "There is nothing to undo."},
  };
  for (const Case& c : cases) refused(c.name, c.arguments, c.text);
}

TEST_F(ChangingTools, SetsStudioSound) {
  // Strength 0 does not switch studio sound off; on and strength are separate settings.
  EXPECT_EQ(changed("set_studio_sound", R"({"on": true, "strength": 0})", Change::sound),
            "Studio sound is now on, strength 0%; clean on 55%, room off, breaths on 40%, tone on 50%, deess on 35%, "
            "level on 70%, compress off; finished for -16.0 LUFS.");
  EXPECT_EQ(changes.back().made, ProducerChange::Made(ProducerChange::StudioSound{true, 0, std::nullopt}));
  // With a voice named, the strength goes to that voice alone: the episode stays at 0% and Voice 2
  // gets 80%. The name matches in any case, and the report carries it as the episode spells it.
  EXPECT_EQ(changed("set_studio_sound", R"({"strength": 80, "voice": "voice 2"})", Change::sound).substr(0, 46),
            "Studio sound is now on, strength 0% (Voice 2 8");
  EXPECT_EQ(changes.back().made, ProducerChange::Made(ProducerChange::StudioSound{true, 80, "Voice 2"}));
  // The flag is given as the text “false” and still switches the sound off. No strength is given,
  // and the report carries 0.
  EXPECT_EQ(changed("set_studio_sound", R"({"on": "false", "voice": "ANN"})", Change::sound),
            "Studio sound is now off.");
  EXPECT_EQ(changes.back().made, ProducerChange::Made(ProducerChange::StudioSound{false, 0, "Ann"}));
  EXPECT_EQ(changed("set_processor", R"({"step": "deess", "amount": 40})", Change::sound),
            "deess is now on at 40%. Studio sound itself is off, so this is heard once it is on.");
  // Amounts are stored in tenths of a percent, so 40 becomes 400.
  EXPECT_EQ(episode->episode().sound->deess.amount, 400);
  EXPECT_EQ(changes.back().made, ProducerChange::Made(ProducerChange::Step{ProcessorStep::deess, true, 400}));
  // A step can be set while studio sound is off; the answer then says when it will be heard.
  EXPECT_EQ(changed("set_processor", R"({"step": "clean", "on": false})", Change::sound),
            "clean is now off. Studio sound itself is off, so this is heard once it is on.");
  // The sign here is the typographic minus, not a hyphen, and there are spaces around the number;
  // both are accepted.
  EXPECT_EQ(changed("set_loudness_target", R"({"target": " −18 "})", Change::sound),
            "The finished episode is now made to -18 LUFS.");
  EXPECT_EQ(changed("set_loudness_target", R"({"target": "-14"})", Change::sound),
            "The finished episode is now made to -14 LUFS.");
  // Targets are held in hundredths of a LUFS, so -14 becomes -1400.
  EXPECT_EQ(changes.back().made, ProducerChange::Made(ProducerChange::Finish{-1400}));
  EXPECT_EQ(changed("set_loudness_target", R"({"target": "AS MIXED"})", Change::sound),
            "The episode is now finished as mixed.");
  EXPECT_EQ(changes.back().made, ProducerChange::Made(ProducerChange::Finish{std::nullopt}));
  // “As mixed” only clears the loudness switch and leaves the target at -1400, so the finish can
  // be switched back on with its old target.
  EXPECT_EQ(episode->episode().sound->target, -1400);
  EXPECT_FALSE(episode->episode().sound->loudness);
  EXPECT_EQ(call(QStringLiteral("undo_last_change")).text, QStringLiteral("Took back the last change (sound)."));
  EXPECT_TRUE(episode->episode().sound->loudness);
}

TEST_F(ChangingTools, TunesWithWhatTheVoicesRecorded) {
  // Stands in for measuring the recordings. The two voices get different figures so that only
  // Voice 2 is named as having the longer ringing room.
  tools->measuring.voices = [](const VezuveVor::Episode&, const VezuveVor::EpisodePackage&, std::stop_token) {
    return std::expected<std::unordered_map<VezuveVor::EntityID, VezuveVor::StudioSound::Recorded>,
                         StudioAudio::ExportError>(
        std::unordered_map<VezuveVor::EntityID, VezuveVor::StudioSound::Recorded>{
            {VezuveVor::EntityID{"t_ann"}, {-62, 4, 0.2}}, {VezuveVor::EntityID{"t_two"}, {-50, 12, 0.8}}});
  };
  // Set to false first, so that the check at the end shows that tuning itself switches it back on.
  episode->sound()->setAfter(false);
  const std::string answer = changed("tune_studio_sound", "{}", Change::sound);
  // Only the start and the end are compared, which leaves the tuned strengths free to change.
  EXPECT_TRUE(answer.starts_with("Tuned for 2 voices. Studio sound is now on, strength ")) << answer;
  EXPECT_TRUE(answer.ends_with(" These rooms ring longer than the others: Voice 2. One undo step.")) << answer;
  EXPECT_EQ(changes.back().made, ProducerChange::Made(ProducerChange::Tuned{2}));
  EXPECT_TRUE(episode->sound()->after());

  // A measurement that succeeds but holds no voice is refused with its own sentence and leaves no
  // step.
  tools->measuring.voices = [](const VezuveVor::Episode&, const VezuveVor::EpisodePackage&, std::stop_token) {
    return std::expected<std::unordered_map<VezuveVor::EntityID, VezuveVor::StudioSound::Recorded>,
                         StudioAudio::ExportError>(std::unordered_map<VezuveVor::EntityID, VezuveVor::StudioSound::Recorded>{});
  };
  refused("tune_studio_sound", "{}", "No voice has a recording to measure.");
  // A failed measurement is told apart from an empty one. Only the prefix is compared, since the
  // rest comes from the error.
  tools->measuring.voices = [](const VezuveVor::Episode&, const VezuveVor::EpisodePackage&, std::stop_token) {
    return std::expected<std::unordered_map<VezuveVor::EntityID, VezuveVor::StudioSound::Recorded>,
                         StudioAudio::ExportError>(std::unexpected(StudioAudio::ExportError::nothing()));
  };
  const auto failed = call(QStringLiteral("tune_studio_sound"));
  EXPECT_TRUE(failed.failed);
  EXPECT_TRUE(failed.text.startsWith(QStringLiteral("It failed: "))) << failed.text.toStdString();
}

TEST_F(ChangingTools, MeasuresTheFinish) {
  int measured = 0;
  tools->measuring.poll = std::chrono::milliseconds(1);
  tools->measuring.mix = [&measured](const VezuveVor::Episode&, const VezuveVor::EpisodePackage&,
                                     const VezuveVor::VoiceActivity&, const SoundWorks::Made&, std::stop_token) {
    ++measured;
    StudioAudio::MixReading reading;
    // The answer shows one decimal: -16.04 gives -16.0. The exact halves -1.25 and -17.25 go to
    // the even digit, -1.2 and -17.2, and 5.55 is stored slightly below its value and gives 5.5.
    reading.after = {-16.04, -1.25, 0, 5.55, -61.2, 0, 0};
    // Minus infinity is the level of pure silence and has to appear as “silent”, not as a number.
    reading.before = {-std::numeric_limits<double>::infinity(), -3.0, 0, 0, 0, 0, 0};
    // Voices are given by id; the answer has to show their names instead.
    reading.voices = {{VezuveVor::EntityID{"t_ann"}, -16.5}, {VezuveVor::EntityID{"t_two"}, -17.25}};
    return std::expected<StudioAudio::MixReading, StudioAudio::ExportError>(reading);
  };
  const auto answer = call(QStringLiteral("measure_loudness"));
  EXPECT_FALSE(answer.failed);
  EXPECT_EQ(answer.text.toStdString(),
            "Finished: -16.0 LUFS, true peak -1.2 dBTP, loudness range 5.5 LU, noise floor -61.2 dB.\n"
            "As recorded: silent LUFS, true peak -3.0 dBTP.\n"
            "Voices in the finish: Ann -16.5 LUFS, Voice 2 -17.2 LUFS.");
  EXPECT_EQ(measured, 1);
  // Measuring only reads: it reports no change and leaves nothing to undo.
  EXPECT_TRUE(changes.empty());
  EXPECT_FALSE(episode->canUndo());
}

TEST_F(ChangingTools, MeasuresNothingWhenStudioSoundCannotBeMade) {
  // Studio sound on, and the recordings it would process are not in the package.
  changed("set_studio_sound", R"({"on": true})", Change::sound);
  tools->measuring.poll = std::chrono::milliseconds(5);
  bool measured = false;
  // Would fail if it were called, and sets the flag, so a wrong order shows both in the answer and
  // in the check at the end.
  tools->measuring.mix = [&measured](const VezuveVor::Episode&, const VezuveVor::EpisodePackage&,
                                     const VezuveVor::VoiceActivity&, const SoundWorks::Made&, std::stop_token) {
    measured = true;
    return std::expected<StudioAudio::MixReading, StudioAudio::ExportError>(
        std::unexpected(StudioAudio::ExportError::nothing()));
  };
  refused("measure_loudness", "{}", "Studio sound could not be made for a recording, so it cannot be measured.");
  // Studio sound has to be made before the mix is measured, so the tool must give up without
  // reaching this function.
  EXPECT_FALSE(measured);
}
