#pragma once
// The writing half of an export, over any mix that can be rendered: measures the mix once, writes
// every requested file at the same time (one thread each, each with its own renderer) to a hidden
// ".partial" file beside its final place, and moves them into place only when all succeeded.
// When any file fails, or the caller stops the job at any moment before the files are placed, no
// partial file remains and no existing file has changed.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "AudioCore/Renderer.hpp"
#include "StudioAudio/export/ExportError.hpp"
#include "StudioAudio/export/ExportFile.hpp"
#include "StudioAudio/export/ExportProgress.hpp"
#include "StudioAudio/export/ExportReport.hpp"
#include "StudioAudio/export/ExportTarget.hpp"
#include "VezuveVor/show/ID3Tag.hpp"

namespace StudioAudio {

// Progress may be called from several threads at once.
using ExportProgressHandler = std::function<void(const ExportProgress&)>;

// A mix to export: its length, and a maker of a private renderer over it (called once for the
// measuring pass and once on each file's thread).
struct MixSource {
  std::int64_t length = 0;
  std::function<std::unique_ptr<AudioCore::Renderer>()> renderer;
};

// `making` is the share of the progress already spent making studio sound (0 or 0.5). The tag,
// when given, is put in front of every MP3 file before the files are placed.
std::expected<std::vector<ExportReport>, ExportError> exportMix(const MixSource& mix, const ExportTarget& target,
                                                                const std::vector<ExportFile>& files,
                                                                const ExportProgressHandler& progress,
                                                                std::stop_token stop, double making = 0,
                                                                const std::optional<VezuveVor::ID3Tag>& tag = {});

// "." + the file's name + ".partial", in the file's folder.
std::filesystem::path partialFile(const std::filesystem::path& file);

// Puts the tag bytes in front of the file's contents, replacing the file in one rename.
std::expected<void, ExportError> prependTag(const std::filesystem::path& file, const std::vector<std::uint8_t>& tag);

}  // namespace StudioAudio
