#pragma once
// A catalog model fetched from the Hugging Face hub by name: its transformers files into
// "<models>/.partial/<id>/" (resumed with an HTTP range after a cut), each checked against the
// hub's size and SHA-256 (or git blob id), converted, checked, and moved into the store.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "StudioAudio/models/ModelError.hpp"
#include "StudioAudio/models/Store.hpp"

namespace StudioAudio::Models {

struct DownloadProgress {
  enum class Stage { downloading, checking, converting };
  Stage stage = Stage::downloading;
  std::int64_t done = 0;   // bytes of all files there so far
  std::int64_t total = 0;  // bytes of all files
  // From the rate over the last seconds; none until there is one, and none after downloading.
  std::optional<double> secondsLeft;
};

struct DownloadOptions {
  // The hub: empty for $HF_ENDPOINT, else https://huggingface.co.
  std::string endpoint;
  // A transfer that moves no byte for this long ends as unreachable.
  std::chrono::seconds stall{30};
  std::chrono::seconds connect{20};
  // A transfer bringing fewer bytes a second than this over `slowFor` stops as too slow, keeping
  // what came (at the floor, the smallest model would take two and a half hours).
  std::int64_t slowest = 16 * 1024;
  std::chrono::milliseconds slowFor{60'000};
  // The clock of the rate and of how often progress is told (tests drive their own).
  std::function<std::chrono::steady_clock::time_point()> clock;
};

class Download {
 public:
  explicit Download(Store store, DownloadOptions options = {});

  // Blocking (for a worker thread). `progress` is called on this thread. A stop returns
  // `cancelled` soon and keeps the partial files for the next try; nothing half-made is ever a model.
  std::expected<std::filesystem::path, ModelError> download(std::string_view id,
                                                            const std::function<void(const DownloadProgress&)>& progress,
                                                            std::stop_token stop = {}) const;

  // The hub's address as it will be used: the option, $HF_ENDPOINT, or https://huggingface.co.
  std::string endpoint() const;

 private:
  Store store_;
  DownloadOptions options_;
};

}  // namespace StudioAudio::Models
