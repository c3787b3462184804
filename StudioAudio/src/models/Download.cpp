#include "StudioAudio/models/Download.hpp"

#include <cstdlib>
#include <deque>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

#include "Digest.hpp"
#include "HubClient.hpp"
#include "HubListing.hpp"
#include "Safetensors.hpp"
#include "StudioAudio/models/Catalog.hpp"
#include "StudioAudio/models/ModelTexts.hpp"
#include "VezuveVor/base/JsonReader.hpp"

namespace StudioAudio::Models {

namespace download_detail {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Stage = DownloadProgress::Stage;

constexpr int attempts = 4;  // tries of one file, while each try brings bytes

// Bytes done over time: progress at most ten times a second, the time left from the rate over
// the last five seconds.
class Meter {
 public:
  Meter(const std::function<void(const DownloadProgress&)>& follow, std::function<Clock::time_point()> clock)
      : follow_(follow), clock_(std::move(clock)) {}

  void start(std::int64_t done, std::int64_t total) {
    done_ = done, total_ = total;
    started_ = true;
    samples_.clear();
    tell(Stage::downloading, true);
  }
  void add(std::int64_t bytes) { done_ += bytes; }
  void tell(Stage stage, bool always = false) {
    if (!started_) return;  // the listing's transfer: nothing to tell yet
    const auto now = clock_();
    if (stage == Stage::downloading) {
      samples_.push_back({now, done_});
      while (samples_.size() > 2 && now - samples_[1].first >= window) samples_.pop_front();
    }
    if (!always && told_ && now - *told_ < every) return;
    told_ = now;
    DownloadProgress progress{stage, done_, total_, std::nullopt};
    if (stage == Stage::downloading && samples_.size() >= 2) {
      const double seconds = std::chrono::duration<double>(now - samples_.front().first).count();
      const auto moved = done_ - samples_.front().second;
      if (seconds >= 0.5 && moved > 0) progress.secondsLeft = static_cast<double>(total_ - done_) / (moved / seconds);
    }
    if (follow_) follow_(progress);
  }

 private:
  static constexpr std::chrono::seconds window{5};
  static constexpr std::chrono::milliseconds every{100};
  const std::function<void(const DownloadProgress&)>& follow_;
  std::function<Clock::time_point()> clock_;
  std::int64_t done_ = 0, total_ = 0;
  bool started_ = false;
  std::deque<std::pair<Clock::time_point, std::int64_t>> samples_;
  std::optional<Clock::time_point> told_;
};

// Whether bytes a file begins with can be that file's: the weights' safetensors header, the
// others' JSON object (an error page handed out as the file is neither); none while too few.
constexpr std::size_t headLength = 16;
std::optional<bool> mayStart(const HubFile& file, std::string_view head) {
  if (file.name == "model.safetensors")
    return Safetensors::mayStart(std::as_bytes(std::span(head)), static_cast<std::uint64_t>(file.size));
  const auto first = head.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return head.size() >= headLength ? std::optional(false) : std::nullopt;
  return head[first] == '{';
}

std::string headOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string head(headLength, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

std::int64_t sizeOf(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  return error ? 0 : static_cast<std::int64_t>(size);
}

}  // namespace download_detail

Download::Download(Store store, DownloadOptions options) : store_(std::move(store)), options_(std::move(options)) {
  if (!options_.clock) options_.clock = [] { return std::chrono::steady_clock::now(); };
}

std::string Download::endpoint() const {
  std::string hub = options_.endpoint;
  if (hub.empty()) {
    const char* variable = std::getenv("HF_ENDPOINT");
    hub = variable && *variable ? variable : "https://huggingface.co";
  }
  while (hub.ends_with('/')) hub.pop_back();
  return hub;
}

std::expected<std::filesystem::path, ModelError> Download::download(
    std::string_view id, const std::function<void(const DownloadProgress&)>& progress, std::stop_token stop) const {
  using namespace download_detail;
  using enum ModelError::Kind;
  const CatalogModel* model = Catalog::find(id);
  if (!model) return std::unexpected(ModelError::of(unknownModel, Texts::unknownModel, id));
  const std::string hub = endpoint();
  const auto cancel = std::unexpected(ModelError::of(cancelled, Texts::cancelled));
  const auto unreachableHub = std::unexpected(ModelError::of(unreachable, Texts::unreachable));
  const auto refusedModel = std::unexpected(ModelError::of(refused, Texts::hubRefused, id));
  const auto gatedModel = std::unexpected(ModelError::of(refused, Texts::hubGated, id));
  const auto refusedAs = [&](long status) { return status == 401 || status == 403 ? gatedModel : refusedModel; };
  const auto filesFailed = std::unexpected(ModelError::of(files, Texts::filesFailed, store_.folder().string()));

  Meter meter{progress, options_.clock};
  const HubClient client{{options_.stall, options_.connect, options_.slowest, options_.slowFor}, stop,
                         [&] { meter.tell(Stage::downloading); }};
  const auto failed = [&](HubClient::Failure failure) -> std::unexpected<ModelError> {
    if (failure == HubClient::Failure::cancelled) return cancel;
    if (failure == HubClient::Failure::refusedBody) return refusedModel;
    if (failure == HubClient::Failure::tooSlow) return std::unexpected(ModelError::of(slow, Texts::tooSlow));
    return unreachableHub;
  };

  auto tree = client.text(hub + "/api/models/" + std::string(model->repo) + "/tree/main", 4 << 20);
  if (!tree) return failed(tree.error());
  if (tree->first.status != 200) return refusedAs(tree->first.status);
  const auto listing = HubListing::read(tree->second);
  if (!listing) return refusedModel;

  const fs::path partial = store_.partialFolder(id);
  std::error_code error;
  fs::create_directories(partial, error);
  if (error) return filesFailed;
  std::int64_t total = 0, done = 0;
  for (const auto& file : *listing) {
    total += file.size;
    const auto have = sizeOf(partial / file.name);
    if (have > file.size) fs::remove(partial / file.name, error);
    else done += have;
  }
  meter.start(done, total);

  std::string revision;
  for (const auto& file : *listing) {
    const fs::path path = partial / file.name;
    const std::string url = hub + "/" + std::string(model->repo) + "/resolve/main/" + file.name;
    for (int attempt = 0;; ++attempt) {
      std::int64_t have = sizeOf(path);
      std::string head = have > 0 ? headOf(path) : std::string();
      if (have > 0 && have < file.size && !mayStart(file, head).value_or(true)) {
        // Kept from an answer that was not the file (an error page): the file starts over.
        meter.add(-have);
        fs::remove(path, error);
        have = 0, head.clear();
      }
      if (have == file.size) break;
      if (attempt == attempts) return unreachableHub;
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
      if (fd < 0) return filesFailed;
      std::int64_t got = 0;
      long refusedWith = 0;
      bool tooLong = false, unwritten = false, foreign = false;
      auto reply = client.get(url, have, [&](long status, std::span<const char> bytes) {
        // The hub's note that the range lies past its file: the file starts over below.
        if (status == 416) return true;
        if (status == 200 && have > 0) {
          // The whole file came back instead of the rest: it starts over.
          if (::ftruncate(fd, 0) != 0) return unwritten = true, false;
          meter.add(-have);
          have = 0, head.clear();
        }
        if (status != 200 && status != 206) return refusedWith = status, false;
        if (have + got + static_cast<std::int64_t>(bytes.size()) > file.size) return tooLong = true, false;
        if (head.size() < headLength) {
          head.append(bytes.data(), std::min(bytes.size(), headLength - head.size()));
          // Taken on: a whole file of the listed size is judged by its checksum and kind.
          foreign = !mayStart(file, head).value_or(true);
        }
        for (std::size_t at = 0; at < bytes.size();) {
          const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return unwritten = true, false;
          at += static_cast<std::size_t>(n);
        }
        got += static_cast<std::int64_t>(bytes.size());
        meter.add(static_cast<std::int64_t>(bytes.size()));
        return true;
      });
      ::close(fd);
      if (unwritten) return filesFailed;
      if (foreign && sizeOf(path) < file.size) {
        // An answer that cannot be the file (a page of HTML with status 200) is not kept for a
        // range request to build on.
        meter.add(-(have + got));
        fs::remove(path, error);
        return refusedModel;
      }
      if (tooLong) {
        meter.add(-(have + got));
        fs::remove(path, error);
        return std::unexpected(ModelError::of(mismatch, Texts::mismatch, file.name));
      }
      if (reply && !reply->commit.empty()) revision = reply->commit;
      if (reply && reply->status == 416) {
        // The range lies past what the hub has now: the file starts over.
        meter.add(-have);
        fs::remove(path, error);
        continue;
      }
      if (!reply && reply.error() == HubClient::Failure::refusedBody) return refusedAs(refusedWith);
      if (reply && reply->status != 200 && reply->status != 206) return refusedAs(reply->status);
      // The whole answer came and still the file is short of the listed size: the hub's file, not
      // the network, and no range request mends it.
      if (reply && have + got < file.size)
        return std::unexpected(ModelError::of(mismatch, Texts::shortFile, file.name));
      if (!reply && (reply.error() != HubClient::Failure::unreachable || got == 0)) return failed(reply.error());
    }
  }

  Manifest manifest;
  manifest.repo = model->repo;
  for (const auto& file : *listing) {
    meter.tell(Stage::checking, true);
    const auto digest = Digest::ofFile(partial / file.name, file.kind, stop);
    if (stop.stop_requested()) return cancel;
    if (!digest) return filesFailed;
    if (*digest != file.digest) {
      fs::remove(partial / file.name, error);
      return std::unexpected(ModelError::of(mismatch, Texts::mismatch, file.name));
    }
    // The manifest keeps every source's SHA-256; the hub names small files by their git blob id.
    auto sha256 = file.kind == Digest::Kind::sha256 ? digest : Digest::ofFile(partial / file.name, Digest::Kind::sha256);
    manifest.sources.push_back({file.name, file.size, sha256.value_or("")});
  }

  meter.tell(Stage::converting, true);
  const fs::path converted = partial / "converted.bin";
  auto made = WhisperFormat::convert(partial, converted, stop);
  if (!made) {
    if (made.error().kind == cancelled) return cancel;
    if (made.error().kind != files) fs::remove_all(partial, error);  // the hub's own files: no retry mends them
    return std::unexpected(made.error());
  }
  auto info = WhisperFormat::check(converted);
  if (!info || info->kind != model->kind || info->multilingual != model->multilingual) {
    fs::remove_all(partial, error);
    return std::unexpected(info ? ModelError::of(refused, Texts::wrongModel, id) : info.error());
  }
  if (revision.empty()) {
    // Hubs that name no commit on their files say it in the branch's record.
    auto record = client.text(hub + "/api/models/" + std::string(model->repo) + "/revision/main", 4 << 20);
    if (record && record->first.status == 200) {
      auto json = VezuveVor::JsonReader::parse(record->second, 64);
      if (auto sha = json ? VezuveVor::JsonReader::string(*json, "sha") : std::unexpected(std::string{}); sha && HubListing::hexOf(*sha, 40))
        revision = *sha;
    }
  }
  manifest.revision = revision;
  auto installed = store_.install(id, converted, std::move(manifest));
  if (!installed) return std::unexpected(installed.error());
  fs::remove_all(partial, error);
  fs::remove(partial.parent_path(), error);  // only when no other download is under way
  return installed->file;
}

}  // namespace StudioAudio::Models
