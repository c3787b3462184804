/*
 * Exports one mix to several files at once and delivers them together or not at all. exportMix
 * measures the mix, finds a start for each file in parallel, feeds all first passes from one
 * rendering, then measures each file and rewrites those that missed. All this happens in partial
 * files beside the targets; deliver moves them only when no job failed. Jobs share fractions and
 * failure under one lock, and the first failure stops the whole group.
 */
#include "StudioAudio/export/MixExport.hpp"

#include <cmath>
#include <fstream>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "AudioCore/Meter.hpp"
#include "StudioAudio/export/ExportFinishing.hpp"
#include "BlockPipe.hpp"
#include "FilePass.hpp"

namespace StudioAudio {

namespace fs = std::filesystem;

// Gives /out/.mix.mp3.partial for /out/mix.mp3. Staying in the target's folder lets the delivery
// be a plain rename.
fs::path partialFile(const fs::path& file) {
  return file.parent_path() / ("." + file.filename().string() + ".partial");
}

namespace {

// Part of the progress range above m given to measuring the mix; the files' mean progress fills
// the other 0.85.
constexpr double measuringShare = 0.15;

// Removes every partial file still there when the export ends, whatever the outcome.
struct Partials {
  std::vector<fs::path> paths;
  // After a successful delivery the partial paths are already gone, and removing a missing file
  // does nothing. The .tagged file is one prependTag may have left.
  ~Partials() {
    std::error_code ignored;
    for (const auto& path : paths) {
      fs::remove(path, ignored);
      fs::path tagged = path;
      tagged += ".tagged";
      fs::remove(tagged, ignored);
    }
  }
};

// The finished files moved into place all together or not at all: files already at the targets
// are set aside first and put back when any later move fails. A target that is a folder is
// refused before anything moves.
bool deliver(const std::vector<fs::path>& partials, const std::vector<ExportFile>& files) {
  std::error_code error;
  // symlink_status doesn't follow links, so a link to a folder passes this check and is itself set
  // aside below.
  for (const auto& file : files)
    if (fs::is_directory(fs::symlink_status(file.url, error))) return false;
  std::vector<std::pair<fs::path, fs::path>> setAside;  // (target, where it waits)
  std::vector<fs::path> placed;
  // Takes out the new files first, which frees the target names, then renames the old ones back.
  // Only completed moves are in the two lists, so it can run after a failure at any step.
  auto undo = [&] {
    std::error_code ignored;
    for (const auto& target : placed) fs::remove(target, ignored);
    for (const auto& [target, aside] : setAside) fs::rename(aside, target, ignored);
    return false;
  };
  for (const auto& file : files) {
    if (!fs::exists(fs::symlink_status(file.url, error))) continue;
    fs::path aside = file.url.parent_path() / ("." + file.url.filename().string() + ".previous");
    fs::rename(file.url, aside, error);
    if (error) return undo();
    setAside.emplace_back(file.url, aside);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    fs::rename(partials[i], files[i].url, error);
    if (error) return undo();
    placed.push_back(files[i].url);
  }
  std::error_code ignored;
  // The old files are deleted only once every new one is in place; until then undo needs them.
  for (const auto& entry : setAside) fs::remove(entry.second, ignored);
  return true;
}

}  // namespace

// Puts the tag before the file's content by writing both to a sibling file and renaming that over
// the original, which stays whole until the rename.
std::expected<void, ExportError> prependTag(const fs::path& file, const std::vector<std::uint8_t>& tag) {
  fs::path tagged = file;
  tagged += ".tagged";
  const auto ioError = std::unexpected(ExportError::audioError(AudioCore::AudioError::io));
  {
    // Both streams close at the end of this block, before the rename.
    std::ifstream in(file, std::ios::binary);
    std::ofstream out(tagged, std::ios::binary | std::ios::trunc);
    if (!in || !out) return ioError;
    out.write(reinterpret_cast<const char*>(tag.data()), static_cast<std::streamsize>(tag.size()));
    // Inserting an empty stream buffer sets failbit, so an empty file ends as an I/O error below.
    out << in.rdbuf();
    out.flush();
    if (!out) {
      std::error_code ignored;
      fs::remove(tagged, ignored);
      return ioError;
    }
  }
  std::error_code moved;
  fs::rename(tagged, file, moved);
  if (moved) {
    fs::remove(tagged, moved);
    return ioError;
  }
  return {};
}

std::expected<std::vector<ExportReport>, ExportError> exportMix(const MixSource& mix, const ExportTarget& target,
                                                                const std::vector<ExportFile>& files,
                                                                const ExportProgressHandler& progress,
                                                                std::stop_token stop, double m,
                                                                const std::optional<VezuveVor::ID3Tag>& tag) {
  auto report = [&](const ExportProgress& value) {
    if (progress) progress(value);
  };
  const std::int64_t length = mix.length;
  if (length < 1) return std::unexpected(ExportError::nothing());

  // The mix is measured once for every file.
  AudioCore::Loudness loudness{};
  {
    auto renderer = mix.renderer();
    // Declared before the pipe, so on an early return the pipe is destroyed first, while the meter
    // still exists.
    AudioCore::Meter meter(2);
    std::vector<float> buffer(static_cast<std::size_t>(Finishing::block) * 2);
    // The meter works on its own thread while the next blocks are rendered.
    Finishing::BlockPipe pipe(Finishing::metering(meter), Finishing::block);
    for (std::int64_t position = 0; position < length;) {
      if (stop.stop_requested()) return std::unexpected(ExportError::cancel());
      const std::int64_t n = std::min(Finishing::block, length - position);
      if (renderer->render(position, n, buffer.data()) != 0) return std::unexpected(ExportError::unreadableSource());
      (void)pipe.push(buffer.data(), n);
      const std::int64_t before = position;
      position += n;
      if (position / Finishing::progressInterval > before / Finishing::progressInterval)
        report(ExportProgress{
            m + (1 - m) * measuringShare * static_cast<double>(position) / static_cast<double>(length), false});
    }
    (void)pipe.finish();
    // Read after pipe.finish(), when the metering thread has taken every block.
    loudness = meter.result();
  }
  // A loudness of minus infinity or NaN gives no level to work a gain from, so it ends like an
  // empty mix.
  if (!std::isfinite(loudness.integrated)) return std::unexpected(ExportError::nothing());

  std::optional<std::vector<std::uint8_t>> tagBytes;
  // Built before any file is opened, so a tag that can't be encoded fails the export early, even
  // when no file is an MP3.
  if (tag) {
    auto bytes = tag->bytes();
    if (!bytes) return std::unexpected(ExportError::audioError(AudioCore::AudioError::argument));
    tagBytes = std::move(*bytes);
  }

  // Declared before the passes, so it is destroyed after them and removes files whose writers are
  // gone.
  Partials partials;
  for (const auto& file : files) partials.paths.push_back(partialFile(file.url));
  std::vector<std::optional<ExportReport>> reports(files.size());
  std::vector<double> fractions(files.size(), 0.0);
  std::mutex lock;
  std::optional<ExportError> failure;
  std::stop_source group;
  // Jobs watch only the group's token, which a caller's stop and a failed file both trigger. If
  // stop was already requested, the callback runs right here.
  std::stop_callback forward(stop, [&] { group.request_stop(); });
  // With m 0.2 and a mean of 0.5, reports 0.2 + 0.8 * (0.15 + 0.85 * 0.5) = 0.66. The handler is
  // called outside the lock, on the calling job's thread, so calls can overlap.
  auto fileProgress = [&](std::size_t i, double fraction) {
    double mean = 0;
    {
      std::lock_guard held(lock);
      fractions[i] = fraction;
      for (double f : fractions) mean += f;
      mean /= static_cast<double>(fractions.size());
    }
    report(ExportProgress{m + (1 - m) * (measuringShare + (1 - measuringShare) * mean), false});
  };
  // The first failure is the export's; the others only follow the stop it causes.
  auto fail = [&](const ExportError& error) {
    std::lock_guard held(lock);
    if (!failure) failure = error;
    group.request_stop();
  };
  // A work file that cannot be written is reported as the file asked for.
  auto failFile = [&](std::size_t i, const ExportError& error) { fail(error.naming(files[i].url)); };
  // Runs one job per file at once, each on its own thread.
  auto eachFile = [&](const std::function<void(std::size_t)>& job) {
    // The jthreads join when this vector is destroyed, so eachFile returns after the last job.
    // That is why the code between its calls reads failure and the results without the lock.
    std::vector<std::jthread> children;
    children.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) children.emplace_back([&, i] { job(i); });
  };

  // Each file's gain and ceiling, found at once.
  std::vector<Finishing::Start> starts(files.size());
  // Each job writes only its own element of the presized vector and has its own renderer.
  eachFile([&](std::size_t i) {
    auto renderer = mix.renderer();
    auto start =
        Finishing::started(*renderer, length, loudness, target, files[i].format, partials.paths[i], group.get_token());
    if (start)
      starts[i] = *start;
    else
      failFile(i, start.error());
  });

  // The first pass of every file from one rendering of the mix.
  std::vector<std::unique_ptr<Finishing::FilePass>> passes(files.size());
  if (!failure) {
    std::vector<Finishing::FilePass*> open;
    for (std::size_t i = 0; i < files.size() && !failure; ++i) {
      auto pass = Finishing::FilePass::open(files[i], partials.paths[i], length, starts[i].gain, starts[i].ceiling);
      if (!pass) {
        failFile(i, pass.error());
        break;
      }
      passes[i] = std::move(*pass);
      open.push_back(passes[i].get());
    }
    if (!failure && !open.empty()) {
      const double whole = static_cast<double>(open.front()->total());
      auto renderer = mix.renderer();
      auto fed = Finishing::feed(
          *renderer, length, open,
          [&](std::int64_t processed) {
            // The shared first pass counts for 0.2 of each file: halfway through, every file
            // stands at 0.1.
            for (std::size_t i = 0; i < files.size(); ++i)
              fileProgress(i, static_cast<double>(processed) / whole * 0.2);
          },
          group.get_token());
      // A failed write came before anything that stopped the pass later, so it is the one reported.
      for (std::size_t i = 0; i < open.size(); ++i)
        if (auto drained = open[i]->drain(); !drained) failFile(i, drained.error());
      // fail keeps the first error, so this one counts only if no drain failed.
      if (!fed) fail(fed.error());
    }
  }

  // Each file measured, and written again where it missed, at once.
  if (!failure) {
    eachFile([&](std::size_t i) {
      auto measured = passes[i]->finish(group.get_token());
      // Releases the writer and its thread before finished may write to the same partial path
      // again.
      passes[i].reset();
      if (!measured) return failFile(i, measured.error());
      std::expected<ExportReport, ExportError> written = ExportReport{files[i].url, files[i].format, *measured, 1};
      if (Finishing::judged(*measured, target, starts[i]).done) {
        fileProgress(i, 1.0);
      } else {
        auto renderer = mix.renderer();
        written = Finishing::finished(
            *renderer, length, target, files[i], partials.paths[i], starts[i], 1, *measured,
            [&](double fraction) { fileProgress(i, fraction); }, group.get_token());
      }
      // The tag goes on after the last measurement and rewrite, still in the partial file, so a
      // failure here leaves the target untouched.
      if (written && tagBytes && files[i].format == ExportFormat::mp3) {
        if (auto tagged = prependTag(partials.paths[i], *tagBytes); !tagged) written = std::unexpected(tagged.error());
      }
      if (!written) return failFile(i, written.error());
      std::lock_guard held(lock);
      reports[i] = std::move(*written);
    });
  }
  passes.clear();
  if (failure) return std::unexpected(*failure);
  // Catches a stop that no job turned into an error. Past this point a stop is no longer looked
  // at, and delivery runs through.
  if (stop.stop_requested()) return std::unexpected(ExportError::cancel());

  if (!deliver(partials.paths, files)) return std::unexpected(ExportError::audioError(AudioCore::AudioError::io));
  report(ExportProgress{1.0, false});
  std::vector<ExportReport> out;
  out.reserve(files.size());
  // Without a failure each job has stored its report, so every optional holds a value, in the
  // order of files.
  for (auto& r : reports) out.push_back(std::move(*r));
  return out;
}

}  // namespace StudioAudio
