#include "Tandry/AuthAPI/RecordCatalogue.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

// Every case of the JSON fixtures in tests/records: a document read as the named record and
// either written back (as "written", or unchanged) or refused with exactly "error".
namespace {

struct FixtureCase {
  std::string file;
  std::string name;
  std::string type;
  nlohmann::json json;
  std::optional<nlohmann::json> written;
  std::optional<std::string> error;
};

std::vector<FixtureCase> loadCases() {
  std::vector<FixtureCase> cases;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(TANDRY_RECORD_FIXTURES))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    std::ifstream stream(path);
    std::ostringstream text;
    text << stream.rdbuf();
    // The shared parser, so that numbers reach the records as an answer's numbers do.
    auto document = Tandry::TandryJSON::parse(text.str());
    if (!document) throw std::runtime_error(path.string() + ": " + document.error().message);
    for (const auto& entry : *document) {
      FixtureCase item{path.stem().string(), entry.at("case"), entry.at("type"), entry.at("json"), {}, {}};
      if (entry.contains("written")) item.written = entry.at("written");
      if (entry.contains("error")) item.error = entry.at("error").get<std::string>();
      cases.push_back(std::move(item));
    }
  }
  return cases;
}

TEST(RecordFixtures, EveryCase) {
  auto cases = loadCases();
  ASSERT_FALSE(cases.empty());
  for (const auto& item : cases) {
    SCOPED_TRACE(item.file + ": " + item.name);
    auto result = Tandry::AuthAPI::RecordCatalogue::roundTrip(item.type, item.json);
    ASSERT_TRUE(result.has_value()) << item.type << " is no record";
    if (item.error) {
      ASSERT_FALSE(result->has_value()) << "decoded as " << result->value().dump();
      EXPECT_EQ(result->error().what(), *item.error);
      continue;
    }
    ASSERT_TRUE(result->has_value()) << result->error().what();
    EXPECT_EQ(result->value(), item.written.value_or(item.json)) << result->value().dump();
    // What was written reads again as the same value.
    auto again = Tandry::AuthAPI::RecordCatalogue::roundTrip(item.type, result->value());
    ASSERT_TRUE(again->has_value()) << again->error().what();
    EXPECT_EQ(again->value(), result->value());
  }
}

}  // namespace
