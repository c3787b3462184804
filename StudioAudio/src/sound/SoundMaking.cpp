/*
 * Produces the processed sound of a take, and the isolated voice it may need, as files in the
 * package's sound folder. `make` returns a finished sound when there is one; otherwise it isolates
 * the take if needed, runs the voice chain and writes a note with the gain. `alone` lets one job
 * per source run within this process, while a shared file lock tells other processes that work is
 * under way. Results are written under hidden work names and renamed when complete, so a file
 * under its final name is a finished one.
 */
#include "StudioAudio/sound/SoundMaking.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "AudioCore/Isolation.hpp"
#include "VezuveVor/base/DurableWrite.hpp"
#include "VezuveVor/base/UUID.hpp"

namespace StudioAudio::SoundMaking {

namespace {

using VezuveVor::EntityID;
using VezuveVor::EpisodePackage;
using VezuveVor::Folder;
using Amounts = VezuveVor::StudioSound::Amounts;
namespace fs = std::filesystem;

// Hidden like the work files, but without their ".part" ending, so `removeLeftovers` doesn't
// delete it.
constexpr std::string_view lockName = ".making.lock";

// The jobs running in this process, keyed by the path of the source's isolated file. An entry
// exists from the moment `alone` admits a job until it ends, and `mutex` guards each access.
struct Registry {
  std::mutex mutex;
  std::map<std::string, Work> jobs;
};

Registry& registry() {
  static Registry shared;
  return shared;
}

ExportError folderError(const std::error_code& error) {
  return VezuveVor::leadsOutside(error) ? ExportError::outsidePackage("sound")
                                        : ExportError::audioError(AudioCore::AudioError::io);
}

ExportError documentError(const VezuveVor::DocumentError& error, const std::string& path) {
  return error.kind == VezuveVor::DocumentError::Kind::outside ? ExportError::outsidePackage(path)
                                                               : ExportError::audioError(AudioCore::AudioError::io);
}

std::string soundName(const std::optional<fs::path>& path) { return path ? path->filename().string() : std::string(); }

// A hidden name beside `target` for its work file.
std::string partName(const std::string& target) {
  // The random part keeps two processes working on the same target from sharing a work file. The
  // leading dot and the ".part" ending are what `removeLeftovers` looks for.
  return "." + target + "." + VezuveVor::UUID::random().text() + ".part";
}

// The path by which the engine reaches `name` inside the opened folder.
fs::path inside(const Folder& folder, const std::string& name) {
  // Valid only in this process and only while `folder` is open. It goes through the descriptor, so
  // it still leads to the same folder if that is renamed meanwhile.
  return fs::path("/proc/self/fd") / std::to_string(folder.fd()) / name;
}

std::expected<void, ExportError> moveIntoPlace(const Folder& folder, const std::string& from, const std::string& to) {
  // Both names lie in the same folder, so the rename replaces an existing target in one step, and
  // a reader sees the old file or the new one.
  if (::renameat(folder.fd(), from.c_str(), folder.fd(), to.c_str()) != 0) {
    ::unlinkat(folder.fd(), from.c_str(), 0);
    return std::unexpected(ExportError::audioError(AudioCore::AudioError::io));
  }
  folder.sync();
  return {};
}

bool exists(const Folder& folder, const std::string& name) {
  // A link under this name counts as missing, as does a file that can't be opened for reading.
  return folder.openFile(name, O_RDONLY | O_NOFOLLOW).has_value();
}

// The package's sound folder, made when missing, with a shared hold on its lock file.
struct Hold {
  // Has to live as long as the job: closing `lock` ends the hold, and `removeLeftovers` could then
  // take the work files.
  Folder folder;
  VezuveVor::FileHandle lock;
};

std::expected<Hold, ExportError> hold(const EpisodePackage& package) {
  auto top = package.folder();
  if (!top) return std::unexpected(documentError(top.error(), package.url.string()));
  auto sound = top->folder("sound", true);
  if (!sound) return std::unexpected(folderError(sound.error()));
  auto lock = sound->openFile(std::string(lockName), O_RDWR | O_CREAT | O_NOFOLLOW, 0644);
  if (!lock) return std::unexpected(folderError(lock.error()));
  // Shared, so jobs on different sources or in other processes go on side by side; it waits only
  // while a cleanup holds the lock exclusively.
  if (::flock(lock->get(), LOCK_SH) != 0) return std::unexpected(ExportError::audioError(AudioCore::AudioError::io));
  return Hold{std::move(*sound), std::move(*lock)};
}

// Runs `work` on the source alone in this process; `waiting` is shown each poll meanwhile.
template <class Job>
auto alone(const std::string& slot, const Work& mine, std::stop_token stop,
           const std::function<void(const Work&)>& waiting, Job&& work) -> decltype(work()) {
  auto& shared = registry();
  std::unique_lock lock(shared.mutex);
  while (true) {
    auto found = shared.jobs.find(slot);
    if (found == shared.jobs.end()) break;
    // Copied, because the running job may change or erase the entry once the mutex is released.
    const Work seen = found->second;
    lock.unlock();
    // Called without the mutex, so the callback may be slow or ask `working` for the state.
    if (waiting) waiting(seen);
    if (stop.stop_requested()) return std::unexpected(ExportError::cancel());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    lock.lock();
  }
  // Entered under the same lock under which the slot was found free, so two waiting threads can't
  // both get in.
  shared.jobs[slot] = mine;
  lock.unlock();
  // Runs without the mutex, which `update` takes for each step; holding it here would block the
  // job on itself.
  auto result = work();
  lock.lock();
  shared.jobs.erase(slot);
  return result;
}

// Meant for the job that holds the slot. Called outside of one, it would leave an entry that
// nobody erases, and `alone` would wait on it.
void update(const std::string& slot, const Work& work) {
  auto& shared = registry();
  std::lock_guard lock(shared.mutex);
  shared.jobs[slot] = work;
}

std::string slotOf(const EntityID& source, const EpisodePackage& package) {
  auto path = package.isolated(source);
  return path ? path->string() : std::string();
}

// Isolates the take into the isolated file; `report` gets the fraction done per step.
std::expected<void, ExportError> isolateInto(const VezuveVor::Source& source, const EpisodePackage& package,
                                             const Folder& sound, const std::function<void(double)>& report,
                                             std::stop_token stop) {
  const std::string target = soundName(package.isolated(source.id));
  auto take = package.locate(source.file);
  if (!take) return std::unexpected(documentError(take.error(), source.file));
  const std::string part = partName(target);
  auto job = AudioCore::Isolation::create(take->path(), inside(sound, part));
  if (!job) return std::unexpected(ExportError::audioError(job.error()));
  // At least 1, so an empty take doesn't divide by zero.
  const double frames = job->frames < 2 ? 1.0 : static_cast<double>(job->frames);
  while (true) {
    if (stop.stop_requested()) return std::unexpected(ExportError::cancel());
    auto step = job->step(stepFrames);
    if (!step) return std::unexpected(ExportError::audioError(step.error()));
    report(std::clamp(static_cast<double>(step->done) / frames, 0.0, 1.0));
    if (!step->more) break;
  }
  if (auto done = job->finish(true); !done) {
    ::unlinkat(sound.fd(), part.c_str(), 0);
    return std::unexpected(ExportError::audioError(done.error()));
  }
  // The final name appears only now, so `exists` on it is enough to know that the isolation was
  // completed.
  return moveIntoPlace(sound, part, target);
}

// Deletes the source's files of other amounts.
void removeOthers(const EntityID& source, const Amounts& amounts, const Folder& sound) {
  auto names = sound.names();
  if (!names) return;
  // The hyphen keeps source "s1" from matching files of "s12", and the dot after the key does the
  // same for amounts of which one begins another.
  const std::string mine = source.value + "-";
  const std::string keep = source.value + "-" + amounts.key() + ".";
  for (const auto& name : *names)
    if (name.starts_with(mine) && !name.starts_with(keep)) ::unlinkat(sound.fd(), name.c_str(), 0);
}

std::optional<float> readNote(const std::string& bytes) {
  // Without exceptions a damaged note parses to a discarded value, which isn't an object and so
  // gives none.
  auto json = nlohmann::json::parse(bytes, nullptr, false);
  if (!json.is_object() || !json.contains("lift") || !json["lift"].is_number()) return std::nullopt;
  // A sound made by another version of the chain counts as not made, and `make` produces it anew.
  if (!json.contains("chain") || json["chain"] != chainVersion) return std::nullopt;
  return json["lift"].get<float>();
}

}  // namespace

AudioCore::VoiceSteps steps(const Amounts& a) {
  const auto i32 = [](std::int64_t v) {
    // Clamped, since an amount beyond 32 bits would otherwise wrap to an unrelated value.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return {i32(a.clean), i32(a.room),  i32(a.breaths),  i32(a.tone),
          i32(a.deess), i32(a.level), i32(a.compress), speechLevel};
}

// Gives the factor that brings the unprocessed take to the loudness of the processed one, held
// back so its peak stays under `liftCeiling`. Were the ceiling -1, a take at -30 with a peak of
// -10 and a result at -16 would need 14 dB but get 9, a factor of about 2.82.
float lift(const AudioCore::Loudness& before, const AudioCore::Loudness& after) {
  const double d = after.integrated - before.integrated;
  // Silence can measure as minus infinity; the level then stays unchanged.
  if (!std::isfinite(d)) return 1.0f;
  // With no usable peak the headroom is unknown, so the take may be lowered but not raised.
  const double g = std::isfinite(before.samplePeak) ? std::min(d, liftCeiling - before.samplePeak) : std::min(d, 0.0);
  return static_cast<float>(std::pow(10.0, g / 20.0));
}

// Needs both the note and the sound file. `make` writes the note last, so a note normally means
// its sound is in place.
std::optional<MadeSound> made(const EntityID& source, const Amounts& amounts, const EpisodePackage& package) {
  const auto note = package.processedNote(source, amounts);
  const auto file = package.processed(source, amounts);
  if (!note || !file) return std::nullopt;
  auto top = package.folder();
  if (!top) return std::nullopt;
  auto bytes = top->read("sound/" + note->filename().string());
  if (!bytes) return std::nullopt;
  auto gain = readNote(*bytes);
  if (!gain || !exists(*top, "sound/" + file->filename().string())) return std::nullopt;
  return MadeSound{*file, *gain};
}

std::optional<Work> working(const EntityID& source, const EpisodePackage& package) {
  auto& shared = registry();
  std::lock_guard lock(shared.mutex);
  auto found = shared.jobs.find(slotOf(source, package));
  if (found == shared.jobs.end()) return std::nullopt;
  return found->second;
}

// Checks for a finished sound first, so the common case takes neither the slot nor the file lock.
std::expected<MadeSound, ExportError> make(const VezuveVor::Source& source, const Amounts& amounts,
                                           const EpisodePackage& package, const Progress& progress,
                                           std::stop_token stop) {
  if (auto found = made(source.id, amounts, package)) return *found;
  const auto isolatedPath = package.isolated(source.id);
  const auto target = package.processed(source.id, amounts);
  if (!isolatedPath || !target) return std::unexpected(ExportError::missing(source.id));
  const std::string key = amounts.key();
  const bool cleaning = amounts.clean >= 1;
  auto report = [&](double f) {
    if (progress) progress(f);
  };
  double share = 0;
  {
    auto top = package.folder();
    // Isolation gets the first 0.7 of the progress when it still has to run, otherwise the chain
    // has the whole range. Half of the isolation then shows as 0.35 and half of the chain as 0.85.
    if (cleaning && !(top && exists(*top, "sound/" + isolatedPath->filename().string()))) share = 0.7;
  }
  const std::string slot = isolatedPath->string();
  return alone(
      slot, Work{key, 0, 0}, stop,
      [&](const Work& w) { report(share * w.isolation + (1 - share) * (w.doing == key ? w.steps : 0)); },
      [&]() -> std::expected<MadeSound, ExportError> {
        // Asked again, because the job waited for may have made this very sound.
        if (auto found = made(source.id, amounts, package)) {
          report(1.0);
          return *found;
        }
        // Held until the lambda returns, which covers both the isolation and the chain.
        auto held = hold(package);
        if (!held) return std::unexpected(held.error());
        const Folder& sound = held->folder;
        const std::string isolatedName = isolatedPath->filename().string();
        if (cleaning && !exists(sound, isolatedName)) {
          auto isolated = isolateInto(
              source, package, sound,
              [&](double f) {
                update(slot, Work{key, f, 0});
                report(share * f);
              },
              stop);
          if (!isolated) return std::unexpected(isolated.error());
        }
        auto take = package.locate(source.file);
        if (!take) return std::unexpected(documentError(take.error(), source.file));
        // Declared out here so that the handle outlives the block below: the chain is given its
        // path, as it is that of `take`.
        std::optional<VezuveVor::FileHandle> isolatedFile;
        if (cleaning) {
          auto found = package.locate("sound/" + isolatedName);
          if (!found) return std::unexpected(documentError(found.error(), "sound/" + isolatedName));
          isolatedFile = std::move(*found);
        }
        const std::string targetName = target->filename().string();
        const std::string part = partName(targetName);
        auto chain = AudioCore::VoiceProcessor::create(
            take->path(), isolatedFile ? std::optional<fs::path>(isolatedFile->path()) : std::nullopt, steps(amounts),
            inside(sound, part));
        if (!chain) return std::unexpected(ExportError::audioError(chain.error()));
        // Progress is measured against twice the frame count: with 48000 frames, 48000 done is
        // 0.5.
        const double total = static_cast<double>(std::max<std::int64_t>(2 * chain->frames, 1));
        while (true) {
          if (stop.stop_requested()) return std::unexpected(ExportError::cancel());
          auto step = chain->step(stepFrames);
          if (!step) return std::unexpected(ExportError::audioError(step.error()));
          const double o = std::clamp(static_cast<double>(step->done) / total, 0.0, 1.0);
          update(slot, Work{key, 1, o});
          report(share + (1 - share) * o);
          if (!step->more) break;
        }
        auto readings = chain->finish(true);
        if (!readings) {
          ::unlinkat(sound.fd(), part.c_str(), 0);
          return std::unexpected(ExportError::audioError(readings.error()));
        }
        // The sound goes into place before its note is written. The other way round, a stop in
        // between could leave a new note that vouches for a sound not there.
        if (auto moved = moveIntoPlace(sound, part, targetName); !moved) return std::unexpected(moved.error());
        const float gain = lift(readings->before, readings->after);
        const std::string note = nlohmann::json{{"lift", gain}, {"chain", chainVersion}}.dump();
        if (auto written =
                VezuveVor::writeDurably(note, sound, package.processedNote(source.id, amounts)->filename().string());
            !written)
          return std::unexpected(ExportError::audioError(AudioCore::AudioError::io));
        // Only after the new sound and its note are stored, so a failed attempt leaves the earlier
        // sounds in the folder.
        removeOthers(source.id, amounts, sound);
        return MadeSound{*target, gain};
      });
}

std::expected<void, ExportError> isolate(const VezuveVor::Source& source, const EpisodePackage& package,
                                         const Progress& progress, std::stop_token stop) {
  const auto isolatedPath = package.isolated(source.id);
  if (!isolatedPath) return std::unexpected(ExportError::missing(source.id));
  const std::string slot = isolatedPath->string();
  auto report = [&](double f) {
    if (progress) progress(f);
  };
  // Uses the same slot as `make`, so the two never isolate one source at once in this process. The
  // empty key keeps a waiting `make` from counting this job's steps as its own.
  return alone(
      slot, Work{}, stop, [&](const Work& w) { report(w.isolation); },
      [&]() -> std::expected<void, ExportError> {
        auto held = hold(package);
        if (!held) return std::unexpected(held.error());
        // Checked once the slot and the hold are taken, since the job waited for may have written
        // the file.
        if (exists(held->folder, isolatedPath->filename().string())) return {};
        return isolateInto(
            source, package, held->folder,
            [&](double f) {
              update(slot, Work{{}, f, 0});
              report(f);
            },
            stop);
      });
}

void removeLeftovers(const EpisodePackage& package) {
  auto top = package.folder();
  if (!top) return;
  // Opened without creating it: a package with no sound folder has nothing to clean up.
  auto sound = top->folder("sound");
  if (!sound) return;
  auto lock = sound->openFile(std::string(lockName), O_RDWR | O_CREAT | O_NOFOLLOW, 0644);
  // A job holds the lock while it runs, here or in another process: its work files stay.
  if (!lock || ::flock(lock->get(), LOCK_EX | LOCK_NB) != 0) return;
  auto names = sound->names();
  if (!names) return;
  for (const auto& name : *names)
    if (name.starts_with('.') && name.ends_with(".part")) ::unlinkat(sound->fd(), name.c_str(), 0);
}

}  // namespace StudioAudio::SoundMaking
