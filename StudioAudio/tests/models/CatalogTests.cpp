// The model the studio hears with, of those installed, for English and for other languages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StudioAudio/models/Catalog.hpp"

namespace catalog_tests {
namespace {

namespace M = StudioAudio::Models;

struct Case {
  std::vector<std::string> installed;
  const char* language;
  const char* chosen;  // nullptr: none fits
};

TEST(ModelCatalog, BestInstalledModelForALanguage) {
  const std::vector<Case> cases{
      {{}, "en", nullptr},
      {{"whisper-tiny"}, "en", "whisper-tiny"},
      {{"whisper-tiny", "whisper-tiny.en"}, "en", "whisper-tiny.en"},
      {{"whisper-tiny.en", "whisper-base"}, "en", "whisper-base"},
      {{"whisper-base", "whisper-base.en", "whisper-tiny.en"}, "en-GB", "whisper-base.en"},
      {{"whisper-base.en", "whisper-small"}, "EN_us", "whisper-small"},
      {{"whisper-small", "whisper-small.en", "whisper-base.en"}, "en", "whisper-small.en"},
      // Another language, or none named: English-only models never hear it.
      {{"whisper-small.en", "whisper-tiny.en"}, "tr", nullptr},
      {{"whisper-small.en", "whisper-tiny"}, "tr", "whisper-tiny"},
      {{"whisper-base", "whisper-tiny", "whisper-small.en"}, "", "whisper-base"},
      {{"whisper-tiny", "whisper-small", "whisper-base.en"}, "de-DE", "whisper-small"},
      // Ids the catalog does not know are passed over.
      {{"whisper-huge", "whisper-tiny.en"}, "en", "whisper-tiny.en"},
  };
  for (const auto& c : cases) {
    const M::CatalogModel* best = M::Catalog::best(c.installed, c.language);
    if (!c.chosen) {
      EXPECT_EQ(nullptr, best) << c.language << " " << c.installed.size();
      continue;
    }
    ASSERT_NE(nullptr, best) << c.chosen;
    EXPECT_EQ(c.chosen, best->id) << c.language;
  }
}

}  // namespace
}  // namespace catalog_tests
