/*
 * Holds the fixed table of speech models and picks from it: by id, by language for a model to
 * offer, or the best of those installed. Results point into the static table, so they stay valid
 * for the whole run and are not owned by the caller.
 */
#include "StudioAudio/models/Catalog.hpp"

#include <algorithm>
#include <array>

namespace StudioAudio::Models {

namespace catalog_detail {

// Download sizes: the four files fetched (config, vocabulary, filters, float32 weights) as the hub
// lists them; converted sizes: the model file made from them (its matrices in 8 bits), rounded.
constexpr std::array<CatalogModel, 6> models{{
    {"whisper-tiny.en", "openai/whisper-tiny.en", "English", ModelKind::tiny, false, 152'045'219, 43'600'000},
    {"whisper-tiny", "openai/whisper-tiny", "99 languages", ModelKind::tiny, true, 152'084'195, 43'600'000},
    {"whisper-base.en", "openai/whisper-base.en", "English", ModelKind::base, false, 291'386'971, 81'800'000},
    {"whisper-base", "openai/whisper-base", "99 languages", ModelKind::base, true, 291'426'459, 81'800'000},
    {"whisper-small.en", "openai/whisper-small.en", "English", ModelKind::small, false, 967'977'097, 264'000'000},
    {"whisper-small", "openai/whisper-small", "99 languages", ModelKind::small, true, 968'017'587, 264'000'000},
}};

// The model offered first, until measurements of accuracy against speed on two cores choose.
constexpr std::string_view chosen = "whisper-base.en";

}  // namespace catalog_detail

std::span<const CatalogModel> Catalog::all() { return catalog_detail::models; }

const CatalogModel* Catalog::find(std::string_view id) {
  // Ids must match exactly, including case; an unknown id gives null.
  const auto found = std::ranges::find(catalog_detail::models, id, &CatalogModel::id);
  return found == catalog_detail::models.end() ? nullptr : &*found;
}

std::string_view Catalog::defaultModel() { return catalog_detail::chosen; }

const CatalogModel& Catalog::offered(std::string_view languageCode) {
  // The default id must be in the table, because the result of the search is dereferenced without
  // a check.
  const CatalogModel& standard = *find(defaultModel());
  if (english(languageCode) || standard.multilingual) return standard;
  // An English-only default cannot serve another language, so its multilingual counterpart of the
  // same kind is offered: "de" leads from whisper-base.en to whisper-base.
  for (const auto& model : all())
    if (model.multilingual && model.kind == standard.kind) return model;
  return standard;
}

// Accepts "en", "EN-us" and "en_GB" but not "eng", as a third character must be a separator. An
// empty code counts as not English.
bool Catalog::english(std::string_view code) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return code.size() >= 2 && lower(code[0]) == 'e' && lower(code[1]) == 'n' &&
         (code.size() == 2 || code[2] == '-' || code[2] == '_');
}

const CatalogModel* Catalog::best(std::span<const std::string> installedIds, std::string_view languageCode) {
  const bool inEnglish = english(languageCode);
  const CatalogModel* found = nullptr;
  const auto better = [](const CatalogModel& a, const CatalogModel& b) {
    // Relies on the order in which ModelKind lists its values. Kind comes first; an English-only
    // model wins only over a multilingual one of the same kind.
    if (a.kind != b.kind) return a.kind > b.kind;
    return !a.multilingual && b.multilingual;
  };
  for (const auto& id : installedIds) {
    const CatalogModel* model = find(id);
    // Ids outside the table are skipped, as are English-only models for other languages. With
    // nothing left the result is null.
    if (!model || (!inEnglish && !model->multilingual)) continue;
    if (!found || better(*model, *found)) found = model;
  }
  return found;
}

}  // namespace StudioAudio::Models
