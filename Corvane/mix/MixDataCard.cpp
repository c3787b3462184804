// What the Studio sound card and the edit bar's switch show of the model, and what their controls
// do: every change of the settings one "Studio Sound" step through the setter.
#include "MixData.hpp"
#include "Utf8Text.hpp"
#include "MixTexts.hpp"
#include "OpenEpisode.hpp"

namespace Corvane {

namespace {

using namespace Qt::StringLiterals;
using VezuveVor::StudioSound;

using Utf8::text;

// Gives the views a stable word for each phase. Every kind has its case and there is no default,
// so a new kind needs a case here or its phase would read as an empty string.
QString phaseName(MixData::RebuildPhase::Kind kind) {
  switch (kind) {
    case MixData::RebuildPhase::Kind::idle: return u"idle"_s;
    case MixData::RebuildPhase::Kind::confirm: return u"confirm"_s;
    case MixData::RebuildPhase::Kind::uploading: return u"uploading"_s;
    case MixData::RebuildPhase::Kind::working: return u"working"_s;
    case MixData::RebuildPhase::Kind::failed: return u"failed"_s;
  }
  return {};
}

}  // namespace

void MixData::toggleStudioSound() {
  // Flips this flag alone, so the strength and the steps are as they were when the sound is
  // switched on again.
  episode_->setSound([](StudioSound& sound) { sound.on = !sound.on; });
}

void MixData::setStrengthForAll(int strength) {
  episode_->setSound([strength](StudioSound& sound) { sound = sound.withStrength(strength, std::nullopt); });
}

void MixData::pickVoice(const QString& track) {
  const VezuveVor::EntityID id{track.toStdString()};
  // Changes only the model's pick, which is no step in the episode's history. The id isn't looked
  // up among the tracks.
  setPicked(picked_ == id ? std::nullopt : std::optional(id));
}

QVariantMap MixData::card() const {
  const StudioSound sound = settings();
  const bool rebuilt = sound.rebuild.has_value();
  const auto tracks = voices(episode_->episode());
  const bool busy = rebuildPhase_.kind == RebuildPhase::Kind::uploading ||
                    rebuildPhase_.kind == RebuildPhase::Kind::working;
  // The confirm and failed phases leave the rebuild enabled, so it can be asked for again; only an
  // upload or a job under way, or having no recorded voice, disables it.
  const bool canRebuild = !tracks.empty() && !busy;

  QVariantList chips;
  // One voice leaves nothing to choose between, so it gets no chip; releaseStrength ignores the
  // pick in the same case.
  if (tracks.size() >= 2)
    for (const auto& track : tracks) {
      const bool isPicked = picked_ == track.id;
      chips.push_back(QVariantMap{{u"track"_s, QString::fromStdString(track.id.value)},
                                  {u"label"_s, tag(track)},
                                  {u"picked"_s, isPicked},
                                  {u"tone"_s, isPicked ? u"accent"_s : u"neutral"_s}});
    }

  // Stays empty while idle. For confirm, 1 minute has a text of its own, while 2 is put into the
  // plural one.
  QString line;
  if (rebuildPhase_.kind == RebuildPhase::Kind::confirm)
    line = rebuildPhase_.minutes == 1 ? text(MixTexts::confirmMinute)
                                      : text(MixTexts::confirmMinutes).arg(rebuildPhase_.minutes);
  else if (rebuildPhase_.kind == RebuildPhase::Kind::uploading)
    line = text(MixTexts::uploading);
  else if (rebuildPhase_.kind == RebuildPhase::Kind::working)
    line = text(MixTexts::rebuilding);
  else if (rebuildPhase_.kind == RebuildPhase::Kind::failed)
    line = rebuildPhase_.message;

  // Without a rebuild this is 0, and the word check entries come out the same as for a rebuild
  // that guarded nothing. A view has to read rebuilt to tell the two apart.
  const auto spots = rebuilt ? std::int64_t(sound.rebuild->guarded.size()) : 0;
  // Kept as an optional because 0 is a real percentage: a runner that has just begun shows its
  // text with 0, and one that isn't working gives an empty string.
  const auto makes = making();
  return {{u"on"_s, sound.on},
          {u"strength"_s, strength()},
          {u"strengthText"_s, QString::number(strength()) + text(MixTexts::percent)},
          {u"strengthLabel"_s, strengthLabel()},
          {u"chips"_s, chips},
          {u"rebuilt"_s, rebuilt},
          {u"rebuildEnabled"_s, canRebuild},
          {u"rebuildOpacity"_s, canRebuild ? 1.0 : 0.4},
          {u"phase"_s, phaseName(rebuildPhase_.kind)},
          {u"line"_s, line},
          {u"wordCheckWarning"_s, spots > 0},
          {u"wordCheckTitle"_s, spots > 0 ? QString::number(spots) + text(MixTexts::spotsKept) : text(MixTexts::everyWord)},
          {u"wordCheckDetail"_s, spots > 0 ? text(MixTexts::spotsAt) + guardedTimesText() + text(MixTexts::spotsWhy)
                                           : text(MixTexts::everyWordNote)},
          {u"wordCheckFill"_s, spots > 0 ? u"warningSoft"_s : u"fillSubtle"_s},
          {u"wordCheckIcon"_s, spots > 0 ? u"sf:exclamationmark.triangle.fill"_s : u"sf:checkmark.circle.fill"_s},
          {u"wordCheckIconColor"_s, spots > 0 ? u"warning"_s : u"success"_s},
          {u"footText"_s, rebuilt ? text(MixTexts::rebuiltInCloud) : text(MixTexts::runsHere)},
          {u"footIcon"_s, rebuilt ? u"sf:cloud"_s : u"sf:desktopcomputer"_s},
          {u"making"_s, makes ? text(MixTexts::makingSound) + QString::number(*makes) + text(MixTexts::percent)
                              : QString()}};
}

// Shows the general strength, where card() follows the held value and the pick. With 60 for all
// and 80 for the picked voice, the card shows 80 and this switch 60.
QVariantMap MixData::soundSwitch() const {
  const StudioSound sound = settings();
  return {{u"on"_s, sound.on},
          {u"strength"_s, sound.strength},
          {u"icon"_s, sound.on ? u"sf:checkmark.square.fill"_s : u"sf:square"_s},
          {u"iconColor"_s, sound.on ? u"accentToken"_s : u"tertiaryLabelToken"_s},
          {u"value"_s, sound.on ? text(MixTexts::on) : text(MixTexts::off)}};
}

}  // namespace Corvane
