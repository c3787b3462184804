// The sound tools: Studio sound on or off and its strengths, one step, the loudness target, tuning
// to what the voices recorded, and measuring the finished episode.
#include "StudioTools.hpp"

#include "Background.hpp"
#include "MixData.hpp"
#include "OpenEpisode.hpp"
#include "Processor.hpp"
#include "StudioToolsTexts.hpp"
#include "ToolText.hpp"

#include <QCoroTimer>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdio>

namespace Corvane {

using Producer::ProducerToolResult;
using VezuveVor::StudioSound;
namespace Texts = StudioToolsTexts;

namespace {

using ToolText::q;

// Case folding is done on Unicode text, so names with letters outside ASCII match as well, which a
// bytewise comparison would miss.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
  return icu::UnicodeString::fromUTF8(a).caseCompare(icu::UnicodeString::fromUTF8(b), U_FOLD_CASE_DEFAULT) == 0;
}

// One decimal, and silence (minus infinity) in words.
QString decibels(double value) {
  // Any value that isn't finite takes this branch, NaN included, so the answer never shows "inf"
  // or "nan".
  if (!std::isfinite(value)) return q(Texts::silent);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return QString::fromLatin1(buffer);
}

// Thrown when a measurement itself fails, as distinct from a Refusal, which answers a request that
// can't be met. It owns its text, so the pointer from what() lasts as long as the exception.
struct MeasureFailed : std::exception {
  explicit MeasureFailed(std::string why) : why(std::move(why)) {}
  const char* what() const noexcept override { return why.c_str(); }
  std::string why;
};

}  // namespace

// The one way the tools here change the sound settings. The edit is tried on a copy and then
// handed to setSound, so it must depend only on the settings it is given and have no other effect.
void StudioTools::sound(OpenEpisode& episode, const std::function<void(StudioSound&)>& edit) {
  // An episode without settings reads as the standard ones switched off; an edit that leaves
  // what the episode reads as is no change, even though nothing is stored yet.
  StudioSound working = OpenEpisode::soundOf(episode.episode());
  edit(working);
  if (working == OpenEpisode::soundOf(episode.episode())) throw Refusal{q(Texts::soundUnchanged)};
  // The undo step serves as proof that something was stored. If setSound leaves it where it was,
  // the caller hears that nothing changed, and no report follows because the throw skips it.
  const auto before = episode.history().undoStep();
  episode.setSound(edit);
  if (episode.history().undoStep() == before) throw Refusal{q(Texts::soundUnchanged)};
}

// Switches the whole sound, sets a strength, or both in one edit. A named voice narrows only the
// strength: "on" still applies to the episode as a whole.
ProducerToolResult StudioTools::setStudioSound(OpenEpisode& episode, const ToolArguments& arguments) {
  const auto on = arguments.flag("on");
  const auto strength = arguments.number("strength");
  if (!on && !strength) throw Refusal{q(Texts::giveOnOrStrength)};
  if (strength && (*strength < 0 || *strength > 100)) throw Refusal{q(Texts::strengthRange)};

  // The voice is optional, but text() throws a Refusal when it can't give one. Catching it leaves
  // asked empty, which means every voice.
  std::optional<std::string> asked;
  try {
    asked = arguments.text("voice");
  } catch (const Refusal&) {
  }
  const auto voiceList = voices(episode.episode());
  std::optional<Voice> voice;
  // An unknown name is refused with the list of valid ones before anything is changed. When two
  // voices share a name, the first is taken.
  if (asked) {
    for (const Voice& v : voiceList)
      if (sameIgnoringCase(v.name, *asked)) {
        voice = v;
        break;
      }
    if (!voice) {
      QStringList names;
      for (const Voice& v : voiceList) names << q(v.name);
      throw Refusal{q(Texts::noSuchVoice).arg(q(*asked), names.join(QStringLiteral(", ")))};
    }
  }
  const std::optional<VezuveVor::EntityID> track = voice ? std::optional(voice->track.id) : std::nullopt;
  sound(episode, [&](StudioSound& settings) {
    if (on) settings.on = *on;
    if (strength) settings = settings.withStrength(int(*strength), track);
  });
  // Read back from the episode after the edit, so the report and the answer describe what is
  // stored and not what was asked for.
  const StudioSound now = OpenEpisode::soundOf(episode.episode());
  report(episode, ProducerChange::StudioSound{.on = now.on,
                                              .strength = track ? now.strengthOf(*track) : now.strength,
                                              .voice = voice ? std::optional(voice->name) : std::nullopt});
  return ProducerToolResult(q(Texts::soundNow).arg(describe(now, voices(episode.episode()))));
}

ProducerToolResult StudioTools::setProcessor(OpenEpisode& episode, const ToolArguments& arguments) {
  const std::string name = arguments.text("step");
  const auto step = Processor::Step::fromRawValue(name);
  // A name can be a known step and still have no path, meaning no setting in StudioSound to
  // change. Both cases get the same refusal.
  if (!step || !step->path()) throw Refusal{q(Texts::badStep)};
  const auto on = arguments.flag("on");
  const auto amount = arguments.number("amount");
  if (!on && !amount) throw Refusal{q(Texts::giveOnOrAmount)};
  if (amount && (*amount < 0 || *amount > 100)) throw Refusal{q(Texts::amountRange)};
  // A pointer to a member of StudioSound, which lets one edit serve all the steps without a branch
  // for each.
  const auto path = step->path();
  // Callers speak in 0 to 100, while the setting is stored ten times finer: 35 is kept as 350, and
  // the answer divides it back to 35. The report below carries the stored 350.
  sound(episode, [&](StudioSound& settings) {
    if (on) (settings.*path).on = *on;
    if (amount) (settings.*path).amount = int(*amount) * 10;
  });
  const StudioSound now = OpenEpisode::soundOf(episode.episode());
  const StudioSound::Step& setting = now.*path;
  const auto recorded = ProcessorSteps::fromRaw(step->rawValue());
  report(episode, ProducerChange::Step{.step = recorded.value_or(ProcessorStep::clean),
                                       .on = setting.on,
                                       .amount = setting.amount});
  QString answer = q(Texts::stepNow).arg(q(std::string(step->rawValue())),
                                         setting.on ? q(Texts::stepOnAt).arg(setting.amount / 10) : q(Texts::stepOff));
  // A step can be switched on while Studio sound as a whole is off, so the answer says so.
  if (!now.on) answer += q(Texts::soundItselfOff);
  return ProducerToolResult(answer);
}

// Takes a loudness in whole LUFS, or the word for leaving the episode as mixed. An empty target
// stands for the latter from here on.
ProducerToolResult StudioTools::setTarget(OpenEpisode& episode, const ToolArguments& arguments) {
  QString given = q(arguments.text("target"));
  // Spaces and tabs only, as the other readers trim.
  qsizetype begin = 0, end = given.size();
  while (begin < end && (given[begin] == u' ' || given[begin] == u'\t')) ++begin;
  while (end > begin && (given[end - 1] == u' ' || given[end - 1] == u'\t')) --end;
  given = given.mid(begin, end - begin);
  std::optional<int> target;
  if (given.toLower() != q(Texts::asMixed)) {
    // The typographic minus sign, U+2212, becomes a plain hyphen so the number can be parsed.
    given.replace(QChar(0x2212), u'-');
    // Wrapped as an argument again, so the text is read by the same number rules as the other
    // tools' arguments.
    const ToolArguments number(nlohmann::json{{"target", given.toStdString()}});
    const auto whole = number.number("target");
    // Only these four values are accepted. They are stored in hundredths, so -16 becomes -1600,
    // and the answer divides by 100 again.
    if (!whole || (*whole != -16 && *whole != -14 && *whole != -18 && *whole != -23)) throw Refusal{q(Texts::badTarget)};
    target = int(*whole) * 100;
  }
  // Choosing as mixed only switches the loudness step off; the target last set stays stored.
  sound(episode, [&](StudioSound& settings) {
    settings.loudness = target.has_value();
    if (target) settings.target = *target;
  });
  report(episode, ProducerChange::Finish{target ? std::optional<std::int64_t>(*target) : std::nullopt});
  if (!target) return ProducerToolResult(q(Texts::finishedAsMixedNow));
  return ProducerToolResult(q(Texts::targetNow).arg(*target / 100));
}

// Measures each voice's recording in the background, then sets the sound from the results as one
// edit. The measuring works on copies, while the edit goes to the episode as it stands after the
// wait.
QCoro::Task<ProducerToolResult> StudioTools::tune(const std::shared_ptr<OpenEpisode>& episode) {
  const VezuveVor::Episode copy = episode->episode();
  const VezuveVor::EpisodePackage package = episode->package();
  const auto measureVoices = measuring.voices;
  // Captures everything by value, and the default stop token never asks for a stop, so the
  // measurement runs to its end.
  const auto work = [measureVoices, copy, package] { return measureVoices(copy, package, std::stop_token()); };
  const auto recorded = co_await background(work);
  if (!recorded) throw MeasureFailed(recorded.error().description());

  // Follows the order of the episode's voices and leaves out those with no measurement.
  std::vector<std::pair<VezuveVor::EntityID, StudioSound::Recorded>> kept;
  for (const VezuveVor::Track& track : MixData::voices(copy))
    if (const auto found = recorded->find(track.id); found != recorded->end()) kept.emplace_back(track.id, found->second);
  if (kept.empty()) throw Refusal{q(Texts::noRecording)};

  // If the tuning gives the settings already in place, sound() throws, and neither the switch to
  // the processed sound nor the report below happens.
  sound(*episode, [&](StudioSound& settings) { settings = settings.tuned(kept); });
  if (SoundWorks* runner = episode->sound()) runner->setAfter(true);
  report(*episode, ProducerChange::Tuned{std::int64_t(kept.size())});

  // The voices named in the answer as ringing longer, worked out from the same measurements as the
  // tuning.
  const auto echoier = StudioSound::echoier(kept);
  const auto voiceList = voices(episode->episode());
  QStringList ringing;
  for (const Voice& voice : voiceList)
    if (echoier.contains(voice.track.id)) ringing << q(voice.name);
  QString answer = q(Texts::tuned).arg(QString::number(kept.size()),
                                       describe(OpenEpisode::soundOf(episode->episode()), voiceList));
  if (!ringing.isEmpty()) answer += q(Texts::ringLonger).arg(ringing.join(QStringLiteral(", ")));
  co_return ProducerToolResult(answer + q(Texts::oneUndoStep));
}

QCoro::Task<ProducerToolResult> StudioTools::measure(const std::shared_ptr<OpenEpisode>& episode) {
  const std::chrono::milliseconds poll = measuring.poll;
  const int polls = measuring.polls;
  // The finish is measured with the processed sound its settings call for, so the runner makes
  // it from now on, whether or not the mix stage has been shown.
  episode->makeSound();
  // Checks first and sleeps after, so polls counts the waits. With 3 polls of 100 ms it looks four
  // times, at about 0, 100, 200 and 300 ms, and the last look refuses if the sound still isn't
  // ready.
  for (int slept = 0;; ++slept) {
    // Fetched anew on each round, because the runner may have been replaced or removed during the
    // sleep.
    SoundWorks* runner = episode->sound();
    if (!runner || runner->ready()) break;
    if (runner->state().kind == SoundWorks::State::Kind::failed) throw Refusal{q(Texts::soundFailed)};
    if (slept == polls) throw Refusal{q(Texts::soundStillMade)};
    co_await QCoro::sleepFor(poll);
  }
  // Copied only after the wait, so the document, the voice activity and the made sound handed to
  // the measurement belong to the same moment.
  const VezuveVor::Episode copy = episode->episode();
  const VezuveVor::EpisodePackage package = episode->package();
  const VezuveVor::VoiceActivity activity = episode->activity();
  const SoundWorks::Made made = episode->sound() ? episode->sound()->made() : SoundWorks::Made{};
  const auto measureMix = measuring.mix;
  const auto work = [measureMix, copy, package, activity, made] {
    return measureMix(copy, package, activity, made, std::stop_token());
  };
  const auto reading = co_await background(work);
  if (!reading) throw MeasureFailed(reading.error().description());

  QStringList voiceLines;
  // Voices without a reading are left out of the list.
  for (const Voice& voice : voices(copy))
    if (const auto found = reading->voices.find(voice.track.id); found != reading->voices.end())
      voiceLines << q(voice.name) + u' ' + decibels(found->second) + q(Texts::lufs);
  const auto& after = reading->after;
  const auto& before = reading->before;
  // All the values go into a single arg call, so a percent sign followed by a digit in a voice's
  // name isn't taken for a placeholder, as it could be with chained calls.
  co_return ProducerToolResult(q(Texts::measured)
                                   .arg(decibels(after.integrated), decibels(after.truePeak), decibels(after.range),
                                        decibels(after.floor), decibels(before.integrated), decibels(before.truePeak),
                                        voiceLines.join(QStringLiteral(", "))));
}

}  // namespace Corvane
