#pragma once
// An episode turned into finished delivery files (any mix of WAV, M4A and MP3), each at the
// episode's loudness target under the true-peak limit: the plan is compiled, the sources are
// checked, the studio-sound files the mix needs are found or made, and `exportMix` measures and
// writes all files at once, delivering every one or none.
//
// This is the one road of the episode's sound: the export sheet, the release folder, the episode
// video, clips and the scene video (an excerpt of the episode), cvtool and stagetool all render
// through it. The voices' Studio sound is always the studio's own (`SoundMaking::make` over the
// package, which reuses the files made already and waits for a job making the same voice), so
// no caller can leave it out; where Studio sound is off, every voice plays as recorded.
#include <expected>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <vector>

#include "StudioAudio/export/MixExport.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/time/FrameRange.hpp"
#include "VezuveVor/show/ID3Tag.hpp"

namespace StudioAudio {

// One report per requested file, in the order of the request.
std::expected<std::vector<ExportReport>, ExportError> exportEpisode(
    const VezuveVor::Episode& episode, const VezuveVor::EpisodePackage& package,
    const VezuveVor::VoiceActivity& activity, const std::vector<ExportFile>& files,
    const ExportProgressHandler& progress = {}, std::stop_token stop = {},
    const std::optional<VezuveVor::ID3Tag>& tag = {});

std::expected<ExportReport, ExportError> exportEpisode(const VezuveVor::Episode& episode,
                                                       const VezuveVor::EpisodePackage& package,
                                                       const VezuveVor::VoiceActivity& activity,
                                                       const std::filesystem::path& to, ExportFormat format,
                                                       const ExportProgressHandler& progress = {},
                                                       std::stop_token stop = {});

// -16 LUFS without studio-sound settings; their target with loudness on; none with it off.
ExportTarget exportTarget(const VezuveVor::Episode& episode);

// The tag of an episode's MP3: title, show, number, cover bytes and the chapters in milliseconds,
// each ending where the next begins and the last at the mix's end.
VezuveVor::ID3Tag episodeTag(const VezuveVor::Episode& episode, std::string show, std::optional<std::int64_t> number,
                             std::optional<std::vector<std::uint8_t>> cover, std::int64_t length);

}  // namespace StudioAudio
