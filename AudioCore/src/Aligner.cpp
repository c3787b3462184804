/*
 * Wraps the engine's aligner over a shared source set, turning its statuses into typed errors and
 * its result into an Alignment.
 */
#include "AudioCore/Aligner.hpp"

namespace AudioCore {

// raw_ is declared before sources_, so the parameter is read here before the move empties it.
Aligner::Aligner(std::shared_ptr<Sources> sources)
    : raw_(required(cv_aligner_create(sources->raw()))), sources_(std::move(sources)) {}

std::expected<void, AudioError> Aligner::add(std::uint32_t slot) { return check(cv_aligner_add(raw_.get(), slot)); }

std::expected<std::optional<Alignment>, AudioError> Aligner::pair(std::uint32_t a, std::uint32_t b) {
  cv_alignment out{};
  if (auto ok = check(cv_aligner_pair(raw_.get(), a, b, &out)); !ok) return std::unexpected(ok.error());
  if (!out.found) return std::optional<Alignment>{};
  return std::optional<Alignment>(Alignment{out.offset, out.speed, out.agreed});
}

}  // namespace AudioCore
