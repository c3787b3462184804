/*
 * Pins the JSON form in which a brand is stored, in both directions. Readable texts are decoded,
 * compared, encoded and decoded again, while malformed ones must come back as an error and no
 * brand. The last test holds fonts and slots to the names they are stored under.
 */
#include "Brand.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using Corvane::Brand;
using Corvane::StarterSound;
using nlohmann::json;

TEST(Brand, StandardEncodesWithoutMusic) {
  const json encoded = Brand::standard().toJson();
  // Compared as parsed JSON, so spacing and key order don't count. An unset intro, outro or sting
  // must leave no key at all; a null in its place would fail.
  EXPECT_EQ(encoded, json::parse(R"({"palette":"midnight","font":"Inter","names":[]})"));
}

TEST(Brand, DecodesAndRoundTrips) {
  struct Row {
    const char* text;
    Brand expected;
  };
  Brand forest;
  forest.palette = QStringLiteral("forest");
  forest.font = Brand::Font::anton;
  Brand withMusic;
  withMusic.intro = Brand::Music::starter(StarterSound::sundayLoop);
  withMusic.outro = Brand::Music::own(QStringLiteral("theme.mp3"), QStringLiteral("media/s_1.caf"));
  withMusic.names = {{"corvane", "Corvane"}};
  // An unknown palette name is kept as text, unlike an unknown font, which is refused. The extra
  // key in its row is ignored.
  Brand odd;
  odd.palette = QStringLiteral("sunset");
  Brand looseSting;
  looseSting.sting = Brand::Music::starter(StarterSound::riser);
  const Row rows[] = {
      {R"({"palette":"forest","font":"Anton","names":[]})", forest},
      {R"({"palette":"midnight","font":"Inter","names":[{"heard":"corvane","written":"Corvane"}],
           "intro":{"starter":{"sound":"sunday-loop"}},"outro":{"own":{"name":"theme.mp3","file":"media/s_1.caf"}},
           "sting":null})",
       withMusic},
      {R"({"palette":"sunset","font":"Inter","names":[],"extra":1})", odd},
      {R"({"palette":"midnight","font":"Inter","names":[],"sting":{"starter":{"sound":"riser"},"more":2}})",
       looseSting},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto decoded = Brand::fromJson(json::parse(row.text));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, row.expected);
    // Some texts hold keys that the brand does not keep, such as "extra", so the round trip is
    // judged by the decoded brand and not by the text.
    EXPECT_EQ(Brand::fromJson(decoded->toJson()), row.expected);
  }
  EXPECT_EQ(withMusic.toJson().at("intro"), json::parse(R"({"starter":{"sound":"sunday-loop"}})"));
}

TEST(Brand, RefusesWhatItCannotRead) {
  struct Row {
    const char* text;
    const char* error;  // part of the description, when it matters
  };
  // A music value needs exactly one of starter and own: {} has neither and the second row has
  // both. Font names must match the stored name and its case, so "inter" and "Inter Variable" both
  // fail. A fault inside an entry is reported with the key around it: a name without "written"
  // gives "names".
  const Row rows[] = {
      {R"({"palette":"midnight","font":"Inter","names":[],"sting":{}})", "Invalid number of keys found, expected one."},
      {R"({"palette":"midnight","font":"Inter","names":[],"sting":{"starter":{"sound":"riser"},"own":{"name":"a","file":"b"}}})",
       "Invalid number of keys found, expected one."},
      {R"({"palette":"midnight","font":"inter","names":[]})", "font"},
      {R"({"palette":"midnight","font":"Inter Variable","names":[]})", "font"},
      {R"({"palette":"midnight","font":"Inter"})", "names"},
      {R"({"font":"Inter","names":[]})", "palette"},
      {R"({"palette":"midnight","font":"Inter","names":[{"heard":"a"}]})", "names"},
      {R"({"palette":"midnight","font":"Inter","names":[],"intro":{"starter":{"sound":"Riser"}}})", "starter"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto decoded = Brand::fromJson(json::parse(row.text));
    ASSERT_FALSE(decoded);
    EXPECT_NE(decoded.error().find(row.error), std::string::npos) << decoded.error();
  }
}

TEST(Brand, FontsAndSlotsByTheirStoredNames) {
  EXPECT_EQ(Corvane::brandFont(QStringLiteral("Inter")), Brand::Font::inter);
  // The stored name and the family can differ: "Inter" is what the JSON holds, "Inter Variable"
  // what family() gives.
  EXPECT_EQ(Corvane::family(Brand::Font::inter), QStringLiteral("Inter Variable"));
  EXPECT_EQ(Corvane::brandFont(QStringLiteral("Bricolage Grotesque")), Brand::Font::bricolage);
  EXPECT_EQ(Corvane::family(Brand::Font::spaceGrotesk), QStringLiteral("Space Grotesk"));
  EXPECT_FALSE(Corvane::brandFont(QStringLiteral("anton")));
  for (Brand::Font font : Brand::allFonts()) EXPECT_EQ(Corvane::brandFont(Corvane::rawValue(font)), font);
  for (Brand::Slot slot : Brand::allSlots()) EXPECT_EQ(Corvane::brandSlot(Corvane::rawValue(slot)), slot);
  EXPECT_FALSE(Corvane::brandSlot(QStringLiteral("Intro")));
}
