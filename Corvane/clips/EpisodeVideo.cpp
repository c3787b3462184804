#include "EpisodeVideo.hpp"

namespace Corvane::EpisodeVideo {

std::expected<Made, Failure> make(const Source&, const std::filesystem::path&, const std::filesystem::path&,
                                  const std::filesystem::path&, const QString&, const Progress&, std::stop_token) {
  return std::unexpected(Failure{Failure::Kind::movie, {}});
}
}  // namespace Corvane::EpisodeVideo
