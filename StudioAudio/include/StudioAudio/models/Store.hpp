#pragma once
// The person's Whisper models: "<id>.bin" (a whisper.cpp model file) and "<id>.json" (its manifest)
// in one folder, by default $XDG_DATA_HOME/corvane/models/whisper (~/.local/share when unset).
// Downloads in progress live in ".partial/<id>/" beneath it, which is never a model.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "StudioAudio/models/ModelError.hpp"
#include "StudioAudio/models/WhisperFormat.hpp"

namespace StudioAudio::Models {

// Where a kept model came from, and the last check of its file.
struct Manifest {
  struct Source {
    std::string name;    // "model.safetensors", or the imported file's name
    std::int64_t size = 0;
    std::string sha256;  // lower-case hex
    bool operator==(const Source&) const = default;
  };
  std::string repo;      // "openai/whisper-base.en"; empty for an import
  std::string revision;  // the hub's commit (x-repo-commit); empty for an import
  std::vector<Source> sources;
  // The model file's own SHA-256 (lower-case hex) as it was when it passed `check`; empty in
  // manifests written before the store kept it.
  std::string sha256;
  // The file's size and modification time (nanoseconds) when it was last looked at, and what was
  // found: its check, or that it is damaged; a file that still has both is not read again to be listed.
  std::int64_t checkedSize = -1;
  std::int64_t checkedTime = 0;
  std::optional<ModelInfo> info;
  bool damaged = false;
  bool operator==(const Manifest&) const = default;
};

struct InstalledModel {
  std::string id;
  std::filesystem::path file;
  ModelInfo info;
  Manifest manifest;
};

class Store {
 public:
  explicit Store(std::filesystem::path folder);
  // The folder under the data folder given (where the studio's --home puts its data), or the
  // user's: $XDG_DATA_HOME when it is absolute, else $HOME/.local/share.
  static Store under(const std::filesystem::path& dataHome);
  static Store user();
  // The studio's: `under(*dataHome)` where a data folder is given (a --home run's), else `user()`.
  static Store at(const std::optional<std::filesystem::path>& dataHome);

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path partialFolder(std::string_view id) const;  // ".partial/<id>"

  // The models whose file passes `check` (cached by size and time in the manifest), by id. A
  // model whose size or time changed is read whole again: the same bytes (its SHA-256) keep it.
  std::vector<InstalledModel> installed() const;
  // The models this store installed whose file changed since (`Texts::installedDamaged`), by id:
  // downloaded or imported again, they are mended.
  std::vector<std::string> damaged() const;
  std::optional<InstalledModel> find(std::string_view id) const;
  std::optional<std::filesystem::path> path(std::string_view id) const;
  // The model as the engine may read it: its whole file read and found to be the bytes that
  // passed the check when it was installed (its SHA-256), whatever its size and time say. A model
  // that is not is `damaged` with `Texts::installedDamaged`, and listed so from then on.
  std::expected<InstalledModel, ModelError> verified(std::string_view id, std::stop_token stop = {}) const;
  // Removes the model's file, its manifest and any partial download of it.
  std::expected<void, ModelError> remove(std::string_view id) const;

  // A whisper.cpp model file (checked, then copied in) or a transformers folder (converted), kept
  // under the id of its kind ("whisper-small.en"), replacing a model of that id.
  std::expected<InstalledModel, ModelError> import(const std::filesystem::path& from, std::stop_token stop = {}) const;

  // Checks a finished model file in this folder's volume and moves it into place as `id` with its
  // manifest (the file first, so a manifest never names a missing file). Used by the download.
  std::expected<InstalledModel, ModelError> install(std::string_view id, const std::filesystem::path& file,
                                                    Manifest manifest) const;

 private:
  std::filesystem::path folder_;
  struct Looked;
  Looked look(std::string_view id, bool whole, std::stop_token stop) const;
};

}  // namespace StudioAudio::Models
