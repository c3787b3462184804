#include "StudioAudio/models/Store.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Digest.hpp"
#include "ModelManifest.hpp"
#include "ModelOutFile.hpp"
#include "StudioAudio/models/ModelTexts.hpp"
#include "VezuveVor/base/DurableWrite.hpp"

namespace StudioAudio::Models {

namespace store_detail {

namespace fs = std::filesystem;

// An id names one file in the folder: lower-case letters, digits, dots and dashes, not hidden.
bool usableId(std::string_view id) {
  if (id.empty() || id.size() > 64 || id.front() == '.' || id.front() == '-' || id.find("..") != id.npos) return false;
  return std::ranges::all_of(id, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-'; });
}

struct Stamp {
  std::int64_t size = -1, time = 0;
};

std::optional<Stamp> stampOf(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return Stamp{static_cast<std::int64_t>(info.st_size),
               static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

std::optional<Manifest> readManifest(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() > (1u << 20)) return std::nullopt;
  return ManifestJson::read(bytes);
}

fs::path dataHome() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute()) return xdg;
  if (const char* home = std::getenv("HOME"); home && fs::path(home).is_absolute()) return fs::path(home) / ".local/share";
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return fs::path(user->pw_dir) / ".local/share";
  return fs::temp_directory_path();
}

// A work file's name in the partial folder, unique to this call.
fs::path workFile(const fs::path& partial, std::string_view what) {
  std::random_device random;
  return partial / (std::string(what) + "-" + std::to_string(::getpid()) + "-" + std::to_string(random()) + ".bin");
}

}  // namespace store_detail

Store::Store(std::filesystem::path folder) : folder_(std::move(folder)) {}

Store Store::under(const std::filesystem::path& dataHome) { return Store{dataHome / "corvane" / "models" / "whisper"}; }

Store Store::user() { return under(store_detail::dataHome()); }

Store Store::at(const std::optional<std::filesystem::path>& dataHome) { return dataHome ? under(*dataHome) : user(); }

std::filesystem::path Store::partialFolder(std::string_view id) const { return folder_ / ".partial" / std::string(id); }

// What a look at one id found: a usable model, one this store installed that is damaged now, a
// file that could not be read, or nothing of the store's.
struct Store::Looked {
  std::optional<InstalledModel> model;
  bool damaged = false;
  bool unreadable = false;
};

Store::Looked Store::look(std::string_view id, bool whole, std::stop_token stop) const {
  using namespace store_detail;
  if (!usableId(id)) return {};
  const fs::path file = folder_ / (std::string(id) + ".bin");
  const auto stamp = stampOf(file);
  if (!stamp) return {};
  const fs::path manifestFile = folder_ / (std::string(id) + ".json");
  const auto kept = readManifest(manifestFile);
  Manifest manifest = kept.value_or(Manifest{});
  const bool same = manifest.checkedSize == stamp->size && manifest.checkedTime == stamp->time;
  if (same && manifest.damaged) return {.damaged = true};
  if (same && manifest.info && !whole) return {InstalledModel{std::string(id), file, *manifest.info, std::move(manifest)}};
  // Read whole: its bytes are the ones that passed the check, or it passes the check now (a model
  // kept before the store noted its digest, or a file put in the folder by hand).
  const auto digest = Digest::ofFile(file, Digest::Kind::sha256, stop);
  if (!digest) return {.unreadable = true};
  std::optional<ModelInfo> info;
  if (!manifest.sha256.empty() && *digest != manifest.sha256) {
    // Other bytes than those that passed: damaged, whatever they are now.
  } else if (!manifest.sha256.empty() && manifest.info) {
    info = manifest.info;
  } else if (auto checked = WhisperFormat::check(file)) {
    info = *checked;
    manifest.sha256 = *digest;
  }
  // A file that is no model and that the store never kept is no model of the store's.
  if (!info && !kept) return {};
  manifest.info = info ? info : manifest.info;
  manifest.damaged = !info;
  manifest.checkedSize = stamp->size;
  manifest.checkedTime = stamp->time;
  // Noted only where neither the file nor its manifest changed while it was read (an install
  // under way writes its own); one that cannot be written only means the next look reads it again.
  const auto now = stampOf(file);
  if ((!kept || *kept != manifest) && now && now->size == stamp->size && now->time == stamp->time &&
      readManifest(manifestFile) == kept)
    (void)VezuveVor::writeDurably(ManifestJson::write(manifest), manifestFile);
  if (!info) return {.damaged = true};
  return {InstalledModel{std::string(id), file, *info, std::move(manifest)}};
}

std::optional<InstalledModel> Store::find(std::string_view id) const { return look(id, false, {}).model; }

std::expected<InstalledModel, ModelError> Store::verified(std::string_view id, std::stop_token stop) const {
  auto looked = look(id, true, stop);
  if (looked.model) return std::move(*looked.model);
  if (stop.stop_requested()) return std::unexpected(ModelError::of(ModelError::Kind::cancelled, Texts::cancelled));
  if (looked.damaged) return std::unexpected(ModelError::of(ModelError::Kind::damaged, Texts::installedDamaged));
  if (looked.unreadable)
    return std::unexpected(ModelError::of(ModelError::Kind::files, Texts::unreadable, (folder_ / id).string() + ".bin"));
  return std::unexpected(ModelError::of(ModelError::Kind::unknownModel, Texts::notInstalled, id));
}

std::vector<InstalledModel> Store::installed() const {
  std::vector<InstalledModel> out;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const auto name = entry.path().filename().string();
    if (!name.ends_with(".bin") || name.starts_with(".")) continue;
    if (auto model = find(name.substr(0, name.size() - 4))) out.push_back(std::move(*model));
  }
  std::ranges::sort(out, {}, &InstalledModel::id);
  return out;
}

std::vector<std::string> Store::damaged() const {
  std::vector<std::string> out;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const auto name = entry.path().filename().string();
    if (!name.ends_with(".bin") || name.starts_with(".")) continue;
    if (const auto id = name.substr(0, name.size() - 4); look(id, false, {}).damaged) out.push_back(id);
  }
  std::ranges::sort(out);
  return out;
}

std::optional<std::filesystem::path> Store::path(std::string_view id) const {
  if (auto model = find(id)) return model->file;
  return std::nullopt;
}

std::expected<void, ModelError> Store::remove(std::string_view id) const {
  using namespace store_detail;
  if (!usableId(id)) return std::unexpected(ModelError::of(ModelError::Kind::unknownModel, Texts::notInstalled, id));
  std::error_code error;
  bool any = false;
  for (const auto& file : {folder_ / (std::string(id) + ".bin"), folder_ / (std::string(id) + ".json")}) {
    any |= fs::remove(file, error);
    if (error) return std::unexpected(ModelError::of(ModelError::Kind::files, Texts::filesFailed, folder_.string()));
  }
  any |= fs::remove_all(partialFolder(id), error) > 0;
  if (error) return std::unexpected(ModelError::of(ModelError::Kind::files, Texts::filesFailed, folder_.string()));
  if (!any) return std::unexpected(ModelError::of(ModelError::Kind::unknownModel, Texts::notInstalled, id));
  return {};
}

std::expected<InstalledModel, ModelError> Store::install(std::string_view id, const std::filesystem::path& file,
                                                         Manifest manifest) const {
  using namespace store_detail;
  if (!usableId(id)) return std::unexpected(ModelError::of(ModelError::Kind::unknownModel, Texts::unknownModel, id));
  auto info = WhisperFormat::check(file);
  if (!info) return std::unexpected(info.error());
  // The bytes that passed, so that a later change to any of them is found before the engine reads it.
  auto digest = Digest::ofFile(file, Digest::Kind::sha256);
  if (!digest) return std::unexpected(ModelError::of(ModelError::Kind::files, Texts::unreadable, file.string()));
  manifest.sha256 = std::move(*digest);
  manifest.damaged = false;
  const fs::path target = folder_ / (std::string(id) + ".bin");
  std::error_code error;
  fs::create_directories(folder_, error);
  if (!error) fs::rename(file, target, error);
  const auto stamp = stampOf(target);
  if (error || !stamp) return std::unexpected(ModelError::of(ModelError::Kind::files, Texts::filesFailed, folder_.string()));
  manifest.info = *info;
  manifest.checkedSize = stamp->size;
  manifest.checkedTime = stamp->time;
  if (!VezuveVor::writeDurably(ManifestJson::write(manifest), folder_ / (std::string(id) + ".json")))
    return std::unexpected(ModelError::of(ModelError::Kind::files, Texts::filesFailed, folder_.string()));
  return InstalledModel{std::string(id), target, *info, std::move(manifest)};
}

std::expected<InstalledModel, ModelError> Store::import(const std::filesystem::path& from, std::stop_token stop) const {
  using namespace store_detail;
  std::error_code error;
  // Only a folder or a regular file is opened: a pipe or a device would block or never end.
  const auto type = fs::status(from, error).type();
  if (type == fs::file_type::not_found)
    return std::unexpected(ModelError::of(ModelError::Kind::missing, Texts::missing, from.string()));
  if (error) return std::unexpected(ModelError::of(ModelError::Kind::files, Texts::unreadable, from.string()));
  const bool folder = type == fs::file_type::directory;
  if (!folder && type != fs::file_type::regular)
    return std::unexpected(ModelError::of(ModelError::Kind::notModel, Texts::notModel));
  if (!folder) {
    // Refused before anything is written, with the file's own sentence.
    if (auto info = WhisperFormat::check(from); !info) return std::unexpected(info.error());
  }
  const fs::path work = folder_ / ".partial" / "import";
  fs::create_directories(work, error);
  if (error) return std::unexpected(ModelError::of(ModelError::Kind::files, Texts::filesFailed, folder_.string()));
  const fs::path staged = workFile(work, "model");
  Manifest manifest;
  if (folder) {
    if (auto made = WhisperFormat::convert(from, staged, stop); !made) return std::unexpected(made.error());
    const auto weights = stampOf(from / "model.safetensors");
    manifest.sources.push_back({"model.safetensors", weights ? weights->size : 0, {}});
  } else {
    std::ifstream in(from, std::ios::binary);
    auto out = ModelOutFile::create(staged, error);
    std::vector<char> buffer(1 << 20);
    while (in && out.ok()) {
      if (stop.stop_requested()) return std::unexpected(ModelError::of(ModelError::Kind::cancelled, Texts::cancelled));
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      out.write(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (!in.eof() || out.finish())
      return std::unexpected(ModelError::of(ModelError::Kind::files, Texts::filesFailed, folder_.string()));
    manifest.sources.push_back({from.filename().string(), out.written(), {}});
  }
  auto info = WhisperFormat::check(staged);
  if (!info) {
    fs::remove(staged, error);
    return std::unexpected(info.error());
  }
  auto installed = install(info->id(), staged, std::move(manifest));
  fs::remove(staged, error);
  fs::remove(work, error);  // only when empty: another import may be under way
  return installed;
}

}  // namespace StudioAudio::Models
