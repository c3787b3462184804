#pragma once
// Texts of this module that users read.
#include <array>
#include <string_view>
#include <utility>

namespace StudioAudio::Texts {

// Recording applications named by a file's metadata: (fragment of the lower-cased text, name
// shown), tested in this order.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 14> recordingApps{{
    {"garageband", "GarageBand"},
    {"logic pro", "Logic Pro"},
    {"voicememos", "Voice Memos"},
    {"voice memos", "Voice Memos"},
    {"riverside", "Riverside"},
    {"zoom", "Zoom"},
    {"audacity", "Audacity"},
    {"audio hijack", "Audio Hijack"},
    {"hindenburg", "Hindenburg"},
    {"ferrite", "Ferrite"},
    {"descript", "Descript"},
    {"audition", "Audition"},
    {"reaper", "REAPER"},
    {"squadcast", "SquadCast"},
}};

// The "Exports" folder of the library.
inline constexpr std::string_view exportsFolder = "Exports";

}  // namespace StudioAudio::Texts
