// cvtool models: the Whisper models of this computer: the catalog with what is installed, a
// download from the hub with its progress line (Ctrl-C stops it, keeping what came for the next
// try), removal, import of a model file or a transformers folder, and a model's path.
#include <cmath>
#include <filesystem>
#include <optional>
#include <cstdio>
#include <string>

#include "../Command.hpp"
#include "../SignalCancel.hpp"
#include "StudioAudio/models/Catalog.hpp"
#include "StudioAudio/models/Download.hpp"
#include "StudioAudio/models/ModelTexts.hpp"
#include "StudioAudio/models/Store.hpp"

#include <unistd.h>

namespace models_command {
namespace {

namespace M = StudioAudio::Models;

int usage() {
  std::fputs(
      "usage: cvtool models\n"
      "       cvtool models download ID\n"
      "       cvtool models remove ID\n"
      "       cvtool models import PATH\n"
      "       cvtool models path ID\n"
      "  ID \"default\" is the model the studio offers first. Models live in\n"
      "  $XDG_DATA_HOME/corvane/models/whisper; the hub is $HF_ENDPOINT or huggingface.co.\n",
      stderr);
  return 2;
}

std::string megabytes(std::int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

int failed(const M::ModelError& error) {
  std::fprintf(stderr, "cvtool: %s\n", error.sentence.c_str());
  return error.kind == M::ModelError::Kind::cancelled ? 130 : 1;
}

// One line per model: id, languages, the download's size, the kept file's size, where it is.
int list(const M::Store& store) {
  const auto installed = store.installed();
  const auto damaged = store.damaged();
  const auto line = [](std::string_view id, std::string_view languages, std::string download, std::string kept,
                       std::string_view where) {
    std::printf("%-18.*s %-13.*s %10s %10s  %.*s\n", int(id.size()), id.data(), int(languages.size()), languages.data(),
                download.c_str(), kept.c_str(), int(where.size()), where.data());
  };
  line("model", "languages", "download", "kept", "where");
  for (const auto& model : M::Catalog::all()) {
    const auto found = std::ranges::find(installed, model.id, &M::InstalledModel::id);
    const bool here = found != installed.end();
    const bool broken = std::ranges::find(damaged, model.id) != damaged.end();
    line(model.id, model.languages, megabytes(model.downloadBytes),
         megabytes(here ? found->info.size : model.convertedBytes),
         here ? found->file.string() : broken ? std::string(M::Texts::installedDamaged) : "not installed");
  }
  for (const auto& model : installed) {  // imported models of sizes the catalog does not offer
    if (M::Catalog::find(model.id)) continue;
    line(model.id, model.info.multilingual ? "99 languages" : "English", "-", megabytes(model.info.size),
         model.file.string());
  }
  return 0;
}

// One line on the terminal: stage, megabytes, percent and time left.
class ProgressLine {
 public:
  ProgressLine() : terminal_(::isatty(STDERR_FILENO) == 1) {}
  ~ProgressLine() {
    if (shown_) std::fputc('\n', stderr);
  }
  void show(const M::DownloadProgress& progress) {
    // The stages come once each: a word from the hub after converting is not shown as downloading.
    if (!terminal_ || (stage_ && progress.stage < *stage_)) return;
    stage_ = progress.stage;
    std::string_view stage = progress.stage == M::DownloadProgress::Stage::downloading ? M::Texts::downloading
                             : progress.stage == M::DownloadProgress::Stage::checking  ? M::Texts::checking
                                                                                       : M::Texts::converting;
    const double percent = progress.total > 0 ? 100.0 * static_cast<double>(progress.done) / static_cast<double>(progress.total) : 0;
    std::string left;
    if (progress.secondsLeft && std::isfinite(*progress.secondsLeft) && *progress.secondsLeft < 1e7) {
      const auto seconds = static_cast<long>(*progress.secondsLeft);
      left = ", " + std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s left";
    }
    std::fprintf(stderr, "\r\033[K%.*s %s of %s (%.0f%%)%s", int(stage.size()), stage.data(),
                 megabytes(progress.done).c_str(), megabytes(progress.total).c_str(), percent, left.c_str());
    std::fflush(stderr);
    shown_ = true;
  }
  // The last line says what was done, in place of the progress.
  void done(const std::string& text) {
    if (shown_) std::fputs("\r\033[K", stderr);
    std::fprintf(stderr, "%s\n", text.c_str());
    shown_ = false;
  }

 private:
  bool terminal_;
  bool shown_ = false;
  std::optional<M::DownloadProgress::Stage> stage_;
};

int run(std::span<const std::string> args) {
  const auto store = M::Store::user();
  if (args.empty()) return list(store);
  if (args.size() != 2) return usage();
  const std::string& verb = args[0];
  const std::string what = args[1] == "default" ? std::string(M::Catalog::defaultModel()) : args[1];
  if (verb == "download") {
    cvtool::SignalCancel cancel;
    std::expected<std::filesystem::path, M::ModelError> file;
    {
      ProgressLine line;
      file = M::Download(store).download(what, [&](const M::DownloadProgress& p) { line.show(p); }, cancel.token());
      if (file) {
        std::error_code error;
        const auto kept = std::filesystem::file_size(*file, error);
        const M::CatalogModel* model = M::Catalog::find(what);
        line.done("Downloaded " + what + (model ? " (" + megabytes(model->downloadBytes) + ")" : std::string()) +
                  " and made its model file" + (error ? std::string() : " (" + megabytes(std::int64_t(kept)) + ")"));
      }
    }
    if (!file) return failed(file.error());
    std::puts(file->c_str());
    return 0;
  }
  if (verb == "remove") {
    auto removed = store.remove(what);
    return removed ? 0 : failed(removed.error());
  }
  if (verb == "import") {
    cvtool::SignalCancel cancel;
    auto model = store.import(what, cancel.token());
    if (!model) return failed(model.error());
    std::printf("%s %s\n", model->id.c_str(), model->file.c_str());
    return 0;
  }
  if (verb == "path") {
    if (auto file = store.path(what)) {
      std::puts(file->c_str());
      return 0;
    }
    if (const auto damaged = store.damaged(); std::ranges::find(damaged, what) != damaged.end())
      return failed(M::ModelError::of(M::ModelError::Kind::damaged, M::Texts::installedDamaged));
    return failed(M::ModelError::of(M::ModelError::Kind::unknownModel,
                                    M::Catalog::find(what) ? M::Texts::notInstalled : M::Texts::unknownModel, what));
  }
  return usage();
}

CommandRegistration reg{Command{"models", "models\nmodels download ID\nmodels remove ID\nmodels import PATH\nmodels path ID", &run}};

}  // namespace
}  // namespace models_command
