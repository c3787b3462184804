#pragma once
// The Whisper models the studio offers from the Hugging Face hub.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "StudioAudio/models/WhisperFormat.hpp"

namespace StudioAudio::Models {

struct CatalogModel {
  std::string_view id;         // "whisper-base.en": the name of its file in the store
  std::string_view repo;       // "openai/whisper-base.en" on the hub
  std::string_view languages;  // "English" or "99 languages"
  ModelKind kind;
  bool multilingual;
  std::int64_t downloadBytes;   // about what is fetched from the hub
  std::int64_t convertedBytes;  // about the size of the model file kept
};

namespace Catalog {

std::span<const CatalogModel> all();  // smallest first
const CatalogModel* find(std::string_view id);
// The model the studio offers first; the smallest is `all().front()`.
std::string_view defaultModel();
// The model offered for a language where none hears it: the default for English, else the
// multilingual model of the default's size.
const CatalogModel& offered(std::string_view languageCode);
// The model the studio hears a language with, of those installed: the most accurate that knows
// the language, an English-only model counting as better than the multilingual one of its size
// (small.en, small, base.en, base, tiny.en, tiny). English is a code of "en" or "en-..."/"en_...";
// any other code, empty included, takes multilingual models only. None when no installed model fits.
const CatalogModel* best(std::span<const std::string> installedIds, std::string_view languageCode);
bool english(std::string_view languageCode);

}  // namespace Catalog
}  // namespace StudioAudio::Models
