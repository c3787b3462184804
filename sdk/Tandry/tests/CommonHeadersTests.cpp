#include "Tandry/Call/CommonHeaders.hpp"

#include <gtest/gtest.h>

using namespace Tandry;

TEST(CommonHeaders, LanguagesAreWeightedInOrder) {
  using List = std::vector<std::string>;
  struct Case {
    List languages;
    std::string accept;
  } cases[] = {
      {{"de-DE", "en-US", "fr"}, "de-DE, en-US;q=0.9, fr;q=0.8"},
      {{"a", "b", "c", "d", "e", "f", "g"}, "a, b;q=0.9, c;q=0.8, d;q=0.7, e;q=0.6"},
      {{"pt-BR"}, "pt-BR"},
  };
  for (const auto& c : cases) {
    auto headers = commonHeaders(c.languages);
    EXPECT_EQ(headers.at("Accept-Language"), c.accept);
    EXPECT_EQ(headers.at("X-Tandry-SDK"), "tandry-cpp/0.20.0");
  }
  auto none = commonHeaders(List{});
  EXPECT_EQ(none.size(), 1u);
  EXPECT_EQ(none.count("X-Tandry-SDK"), 1u);
}

TEST(CommonHeaders, SystemLanguagesComeFromTheLocaleVariables) {
  using List = std::vector<std::string>;
  struct Case {
    std::string language, lcAll, lcMessages, lang;
    List tags;
  } cases[] = {
      {"", "", "", "de_DE.UTF-8", {"de-DE"}},
      {"de_DE:en:fr_CA", "", "", "de_DE.UTF-8", {"de-DE", "en", "fr-CA"}},
      {"de_DE", "C", "", "en_US.UTF-8", {}},
      {"", "fr_FR.UTF-8", "it_IT", "en_US", {"fr-FR"}},
      {"", "", "it_IT.UTF-8", "en_US", {"it-IT"}},
      {"", "", "", "sr_RS@latin", {"sr-RS"}},
      {"", "", "", "POSIX", {}},
      {"", "", "", "", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(languagesFrom(c.language, c.lcAll, c.lcMessages, c.lang), c.tags) << c.language << "|" << c.lang;
}

TEST(CommonHeaders, NoListFallsBackToTheSystem) {
  setenv("LANGUAGE", "", 1);
  setenv("LC_ALL", "nl_NL.UTF-8", 1);
  EXPECT_EQ(commonHeaders(std::nullopt).at("Accept-Language"), "nl-NL");
  unsetenv("LC_ALL");
}
