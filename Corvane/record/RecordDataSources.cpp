// The sources of the record model: the list and its edits, fitting it to the devices, the
// inputs opened for the meters, the meter cycle with the room and silence, and voice tracks.
#include "RecordData.hpp"

#include "RecordTexts.hpp"

#include "OpenEpisode.hpp"

#include <QCoroTimer>
#include <algorithm>
#include <cmath>

namespace Corvane {

using namespace std::chrono_literals;
using AudioCore::AudioDevice;
using VezuveVor::EntityID;

namespace {

// One reading comes per meter cycle of 50 ms, so 40 of them are about two seconds of listening
// before a room level is given.
constexpr std::size_t roomReadings = 40;
constexpr int silentReadings = 39;         // more than this many zero peaks: two seconds
constexpr std::int64_t silentFrames = 95999;  // more than this many frames of zeros while recording

// The order is a default input that is not Bluetooth, then a built-in device, then whatever is
// listed first, which may be a Bluetooth one. Only an empty list gives no device.
std::optional<AudioDevice> homeDevice(const std::vector<AudioDevice>& devices) {
  for (const auto& device : devices)
    if (device.isDefaultInput && !device.isBluetooth) return device;
  for (const auto& device : devices)
    if (device.isBuiltIn) return device;
  if (!devices.empty()) return devices.front();
  return std::nullopt;
}

}  // namespace

void RecordData::toggleAdding() {
  if (state_.kind == State::Kind::recording) return;
  if (!adding_) {
    // The devices come first: refreshing can change sources_ as well as devices_, and the choices
    // are worked out from both.
    refreshDevices();
    change(choices_, SourceChoices::now(devices_, input_.apps ? input_.apps() : std::vector<SourceChoices::Choice>{},
                                        sources_),
           &RecordData::choicesChanged);
  }
  setAdding(!adding_);
}

// A blank name is stored as no name at all, not as an empty one, which leaves namePeople() free to
// fill it in when this source makes two.
void RecordData::add(const SourceChoices::Choice& choice) {
  if (state_.kind == State::Kind::recording || sources_.size() >= mostSources) return;
  const std::string typed = newName_.trimmed().toStdString();
  auto sources = sources_;
  sources.push_back({QUuid::createUuid(), typed.empty() ? std::nullopt : std::optional(typed), choice.origin, choice.label});
  namePeople(sources);
  setNewName(QString());
  setAdding(false);
  edited(std::move(sources));
}

// The source being moved is left out of the list, so the choices are worked out against the other
// sources only. No apps are passed; lines follow the microphones in one list.
std::vector<SourceChoices::Choice> RecordData::moves(const QUuid& source) const {
  std::vector<RecordSource> others;
  std::copy_if(sources_.begin(), sources_.end(), std::back_inserter(others),
               [&](const RecordSource& each) { return each.id != source; });
  auto choices = SourceChoices::now(devices_, {}, others);
  choices.microphones.insert(choices.microphones.end(), choices.lines.begin(), choices.lines.end());
  return choices.microphones;
}

// Only origin and label change; the source keeps its id and its name, so it stays the same
// person's source on another input.
void RecordData::move(const QUuid& source, const SourceChoices::Choice& to) {
  if (state_.kind == State::Kind::recording || paused_) return;
  auto sources = sources_;
  auto found = std::find_if(sources.begin(), sources.end(), [&](const RecordSource& each) { return each.id == source; });
  if (found == sources.end()) return;
  found->origin = to.origin;
  found->label = to.label;
  edited(std::move(sources));
}

// The last source can't be removed. An unknown id returns before edited(), so the open inputs are
// not closed and reopened for nothing.
void RecordData::remove(const QUuid& source) {
  if (state_.kind == State::Kind::recording || paused_ || sources_.size() < 2) return;
  auto sources = sources_;
  std::erase_if(sources, [&](const RecordSource& each) { return each.id == source; });
  if (sources.size() == sources_.size()) return;
  edited(std::move(sources));
}

// Edits made by hand end here. The inputs must be closed before openForMeter(), which returns at
// once while a recorder exists and would leave the old sources open.
void RecordData::edited(std::vector<RecordSource> sources) {
  setSources(std::move(sources));
  if (input_.remember) input_.remember(sources_);
  closeInputs();
  openForMeter();
}

// The linear level is turned into decibels: 1.0 gives 0, 0.5 about -6, and 0 gives minus infinity,
// which is still a value. No value means no recorder or no level for that index.
std::optional<double> RecordData::level(int index) const {
  if (!recorder_ || index < 0) return std::nullopt;
  const auto levels = recorder_->state().levels;
  if (std::size_t(index) >= levels.size()) return std::nullopt;
  return 20 * std::log10(double(levels[std::size_t(index)]));
}

QVariant RecordData::levelOf(int index) const {
  const auto decibels = level(index);
  return decibels ? QVariant(*decibels) : QVariant();
}

// Sources that are not devices stay, as do those whose device is present. A missing first source
// moves to the home device; other missing ones are left out. This can drop the recorder through
// closeInputs(), so it must not run during a take.
void RecordData::refreshDevices() {
  devicesChanged_ = false;
  change(devices_, input_.devices ? input_.devices() : std::vector<AudioDevice>{}, &RecordData::devicesChanged);
  const auto present = [&](const std::string& uid) {
    return std::any_of(devices_.begin(), devices_.end(), [&](const AudioDevice& device) { return device.uid == uid; });
  };
  const auto home = homeDevice(devices_);
  std::vector<RecordSource> kept;
  std::optional<std::string> missing;
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    RecordSource source = sources_[i];
    const auto* device = std::get_if<RecordSource::Device>(&source.origin);
    if (device == nullptr || present(device->uid)) {
      kept.push_back(std::move(source));
    } else if (i == 0 && home) {
      // Only the input changes, back to channel 0 of the home device; the id and the name stay
      // with the source.
      source.origin = RecordSource::Device{home->uid, 0, false};
      source.label = home->name;
      kept.push_back(std::move(source));
    } else if (!missing) {
      // Only the first missing source is named, so several lost at once give one warning.
      missing = source.label;
    }
  }
  // With a home device the first source is kept or moved above, so this is reached only when the
  // list was empty from the start.
  if (kept.empty() && home)
    kept = firstSources(*home);
  else if (!seated_ && kept.size() == 1)
    seatBoth(kept);  // a second microphone plugged in since, or one the remembered list lacks
  // Once both have a source, a second taken away by hand stays away.
  if (kept.size() > 1) seated_ = true;
  if (missing) setWarning(RecordTexts::notConnected.arg(QString::fromStdString(*missing)));
  // The remembered list stays: a source left out comes back once its device is there again.
  if (kept != sources_) {
    setSources(std::move(kept));
    closeInputs();
  }
}

std::vector<RecordSource> RecordData::firstSources(const AudioDevice& home) {
  std::vector<RecordSource> sources{
      RecordSource{QUuid::createUuid(), std::nullopt, RecordSource::Device{home.uid, 0, false}, home.name}};
  seatBoth(sources);
  return sources;
}

// Works only from a single source on channel 0 of a device. An interface with two channels and no
// other usable microphone ends as two sources, channel 0 and channel 1, both marked as line.
void RecordData::seatBoth(std::vector<RecordSource>& sources) const {
  if (people_ == StudioSetup::People::solo || sources.size() != 1) return;
  auto* first = std::get_if<RecordSource::Device>(&sources.front().origin);
  if (first == nullptr || first->channel != 0) return;
  // The other person on a source of their own: another microphone here, else the first one's
  // second channel; with neither, they share the one input and are told.
  for (const auto& device : devices_)
    if (device.uid != first->uid && device.inputChannels > 0 && !device.isBluetooth) {
      sources.push_back({QUuid::createUuid(), std::nullopt, RecordSource::Device{device.uid, 0, false}, device.name});
      return namePeople(sources);
    }
  const auto home = std::find_if(devices_.begin(), devices_.end(),
                                 [&](const AudioDevice& device) { return device.uid == first->uid; });
  if (home == devices_.end() || home->inputChannels < 2 || home->isBluetooth) return;
  // Set before the push_back below, which may move the vector's elements and leave first pointing
  // at freed memory.
  first->line = true;
  sources.push_back({QUuid::createUuid(), std::nullopt, RecordSource::Device{home->uid, 1, true}, home->name});
  namePeople(sources);
}

// Applies to exactly two device sources. A name already there is kept, and one that either source
// bears is not given again, so the two never get the same name here.
void RecordData::namePeople(std::vector<RecordSource>& sources) const {
  if (people_ == StudioSetup::People::solo || sources.size() != 2) return;
  if (!sources[0].isDevice() || !sources[1].isDevice()) return;
  // Each named as the stage speaks of them, so that each track is named for its person.
  const std::string you = RecordTexts::you.toStdString();
  const std::string other =
      (people_ == StudioSetup::People::cohost ? RecordTexts::cohost : RecordTexts::guest).toStdString();
  const auto called = [&](const std::string& name) {
    return std::any_of(sources.begin(), sources.end(), [&](const RecordSource& each) { return each.name == name; });
  };
  if (!sources[0].name && !called(you)) sources[0].name = you;
  if (!sources[1].name && !called(other)) sources[1].name = other;
}

// Asks for the devices afresh instead of reading devices_, which goes stale during a take because
// refreshing is put off until it ends.
bool RecordData::sourceDeviceGone() const {
  if (!input_.devices) return false;
  const auto now = input_.devices();
  return std::any_of(sources_.begin(), sources_.end(), [&](const RecordSource& source) {
    const auto* device = std::get_if<RecordSource::Device>(&source.origin);
    return device != nullptr && std::none_of(now.begin(), now.end(), [&](const AudioDevice& each) {
      return each.uid == device->uid;
    });
  });
}

QString RecordData::sharedInput() const {
  // Two people and one source, with nothing here for a second: another input, or a channel more.
  if (people_ == StudioSetup::People::solo || sources_.size() != 1 || !sources_.front().isDevice()) return {};
  const auto& uid = std::get<RecordSource::Device>(sources_.front().origin).uid;
  for (const auto& device : devices_)
    if (device.inputChannels > 0 && !device.isBluetooth && (device.uid != uid || device.inputChannels >= 2)) return {};
  return people_ == StudioSetup::People::cohost ? RecordTexts::sharedWithCohost : RecordTexts::sharedWithGuest;
}

// One Bluetooth source keeps all inputs closed, not just its own. If the recorder can't be made,
// recorder_ stays empty and level() has no value.
void RecordData::openForMeter() {
  if (recorder_ || sources_.empty()) return;
  // A Bluetooth microphone is opened only for a take: opening it switches the headset's profile.
  for (const auto& source : sources_)
    if (const auto* device = std::get_if<RecordSource::Device>(&source.origin))
      if (std::any_of(devices_.begin(), devices_.end(),
                      [&](const AudioDevice& each) { return each.uid == device->uid && each.isBluetooth; }))
        return;
  if (!input_.make) return;
  auto made = input_.make(episode_->package(), sources_);
  if (!made) return;
  recorder_ = std::shared_ptr<TakeRecorder>(std::move(*made));
  recorder_->open();
}

// The voice history goes with the recorder, so readings from the old inputs don't enter the room
// level of the next ones.
void RecordData::closeInputs() {
  recorder_.reset();
  voice_ = VoiceHistory();
  setRoom(std::nullopt);
  setHearsNothing(false);
}

// Raising the generation ends a loop already running: it finds the mismatch when it next wakes,
// and only the newest one goes on.
void RecordData::listenToVoice() { meterLoop(this, ++listenGeneration_); }

QCoro::Task<> RecordData::meterLoop(QPointer<RecordData> self, std::uint64_t generation) {
  while (self && self->listenGeneration_ == generation) {
    co_await QCoro::sleepFor(50ms);
    // The model may be gone after the sleep, so self is checked again before anything of it is
    // touched.
    if (!self || self->listenGeneration_ != generation) co_return;
    self->meterCycle();
  }
}

std::optional<double> RecordData::roomReading(const std::vector<double>& levels) {
  if (levels.size() < roomReadings) return std::nullopt;
  auto sorted = levels;
  std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 10), sorted.end());
  const double level = sorted[sorted.size() / 10];
  if (level <= VoiceHistory::floorLevel) return std::nullopt;
  return std::round(level / 2) * 2;
}

// The history is fed during a take too, but the room and the silence are judged here only outside
// one; while recording, hear() decides on silence by counting frames.
void RecordData::meterCycle(std::chrono::system_clock::time_point now) {
  std::optional<double> loudest;
  std::optional<float> microphones;
  if (recorder_) {
    const auto state = recorder_->state();
    if (!state.levels.empty()) loudest = 20 * std::log10(double(*std::max_element(state.levels.begin(), state.levels.end())));
    microphones = microphonesPeak(state);
  }
  voice_.add(loudest, microphones, now);
  if (state_.kind == State::Kind::recording) return;
  setRoom(roomReading(voice_.levels));
  const bool silent = voice_.zeros > silentReadings;
  // Runs before setHearsNothing(), while hearsNothing_ still holds the last cycle's answer. Sound
  // after a silence takes back the dismissal, so the next silence is told again.
  if (!silent && hearsNothing_) setSilenceDismissed(false);
  setHearsNothing(silent);
}

// No value means there is no device source with a level, which differs from a peak of 0, a
// microphone that delivers only zeros.
std::optional<float> RecordData::microphonesPeak(const AudioCore::CaptureState& state) const {
  std::optional<float> loudest;
  for (std::size_t i = 0; i < std::min(sources_.size(), state.levels.size()); ++i)
    if (sources_[i].isDevice()) loudest = std::max(loudest.value_or(0.0f), state.levels[i]);
  return loudest;
}

// Only an exact zero is silence. The count starts at the first silent position: from 10000,
// position 105999 is not yet enough and 106000 is. A single peak other than zero starts it over.
void RecordData::hear(float peak, std::int64_t at) {
  if (peak != 0) {
    silentSince_.reset();
    setSilenceDismissed(false);
    setHearsNothing(false);
    return;
  }
  if (!silentSince_) silentSince_ = at;
  setHearsNothing(at - *silentSince_ > silentFrames);
}

void RecordData::watchDevices() {
  endDeviceWatch();
  deviceLoop(this, pluggingGeneration_, input_.changes ? input_.changes(pluggingStop_.get_token()) : nullptr);
}

// A stop once requested can't be taken back, so the next watch needs a new stop source. The
// generation ends a loop that still wakes with a change in hand.
void RecordData::endDeviceWatch() {
  ++pluggingGeneration_;
  pluggingStop_.request_stop();
  pluggingStop_ = std::stop_source{};
}

QCoro::Task<> RecordData::deviceLoop(QPointer<RecordData> self, std::uint64_t generation,
                                     std::unique_ptr<RecordStream<bool>> changes) {
  if (!changes) co_return;
  while (true) {
    const auto changed = co_await changes->next();
    if (!self || self->pluggingGeneration_ != generation || !changed) co_return;
    if (!*changed) continue;
    // Refreshing now could close the inputs and drop the recorder under the take. The flag leaves
    // it to finish(), which refreshes after the stop.
    if (self->state_.kind == State::Kind::starting || self->state_.kind == State::Kind::recording) {
      self->devicesChanged_ = true;
      // A take of several inputs records them through one node of its own, which outlives a
      // microphone unplugged: the device list tells it.
      if (self->state_.kind == State::Kind::recording && self->sourceDeviceGone()) co_await deviceGone(self);
      continue;
    }
    self->refreshDevices();
    if (self->shown_) self->openForMeter();
  }
}

// Gives one voice track per source, in the order of sources_. A track of the same name comes
// first; then the first source, if a device, takes any free voice track, a named device takes an
// unnamed one, and whatever is left gets a new track. If nothing is added or renamed, the document
// isn't touched.
std::expected<std::vector<EntityID>, VezuveVor::EditError> RecordData::tracksForSources() {
  const auto& tracks = document().tracks;
  std::vector<VezuveVor::Track> voices;
  std::copy_if(tracks.begin(), tracks.end(), std::back_inserter(voices),
               [](const VezuveVor::Track& track) { return track.kind == VezuveVor::Track::Kind::voice; });
  std::vector<EntityID> used;
  std::vector<VezuveVor::Track> added, renamed;
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    const auto& source = sources_[i];
    const auto isFree = [&](const VezuveVor::Track& track) {
      return std::find(used.begin(), used.end(), track.id) == used.end();
    };
    // The searches are made anew for each source, because adding to voices below can invalidate
    // iterators and used has grown.
    auto named = std::find_if(voices.begin(), voices.end(), [&](const VezuveVor::Track& track) {
      return isFree(track) && !track.name.empty() && track.name == source.displayName();
    });
    auto freeOne = std::find_if(voices.begin(), voices.end(), isFree);
    // A person's microphone takes a free unnamed voice track (a show of two has one waiting) and
    // names it after them.
    auto unnamed = std::find_if(voices.begin(), voices.end(),
                                [&](const VezuveVor::Track& track) { return isFree(track) && track.name.empty(); });
    // A track is renamed only if it has no name and the source has one, so a name already given is
    // not overwritten.
    const auto take = [&](VezuveVor::Track& track) {
      used.push_back(track.id);
      if (!source.name || !track.name.empty()) return;
      track.name = *source.name;
      renamed.push_back(track);
    };
    if (named != voices.end()) {
      used.push_back(named->id);
    } else if (i == 0 && source.isDevice() && freeOne != voices.end()) {
      take(*freeOne);
    } else if (source.isDevice() && source.name && unnamed != voices.end()) {
      take(*unnamed);
    } else {
      VezuveVor::Track track{EntityID::make('t'), VezuveVor::Track::Kind::voice, source.displayName(),
                             int(voices.size() % 4), 0, false, false};
      voices.push_back(track);
      added.push_back(track);
      used.push_back(track.id);
    }
  }
  if (!added.empty() || !renamed.empty()) {
    // New tracks go right behind the last voice track: with voice, voice, sound, at is 2 and two
    // new ones land at 2 and 3. Without a voice track they go to the top.
    std::int64_t at = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i)
      if (tracks[i].kind == VezuveVor::Track::Kind::voice) at = std::int64_t(i) + 1;
    std::vector<VezuveVor::Edit> edits;
    for (auto& track : renamed) edits.push_back(VezuveVor::Edit::setTrack(std::move(track)));
    for (std::size_t k = 0; k < added.size(); ++k)
      edits.push_back(VezuveVor::Edit::insertTrack(added[k], at + std::int64_t(k)));
    const auto edit = edits.size() == 1 ? edits.front() : VezuveVor::Edit::batch(std::move(edits));
    // Renames and insertions go in as one edit, so they are applied or refused together, and on
    // refusal the caller gets the error instead of ids.
    if (auto applied = episode_->apply(edit, Change::track); !applied) return std::unexpected(applied.error());
  }
  return used;
}

}  // namespace Corvane
