#include "Tandro/TDMethod.hpp"
#include "Tandro/TDRequest.hpp"
#include "Tandry/Text/WireText.hpp"

#include <gtest/gtest.h>

namespace Tandro {
namespace {

using Items = std::vector<Tandry::QueryItem>;

TEST(TDMethod, WireTexts) {
  EXPECT_EQ(TDMethod::fromRawValue("GET"), TDMethod(TDMethod::get));
  EXPECT_EQ(TDMethod::fromRawValue("DELETE"), TDMethod(TDMethod::remove));
  EXPECT_EQ(TDMethod::fromRawValue("QUERY")->rawValue(), "QUERY");
  for (auto text : {"get", "Get", "", "OPTIONS"}) EXPECT_FALSE(TDMethod::fromRawValue(text)) << text;
  EXPECT_FALSE(TDMethod(TDMethod::get).carriesBody());
  EXPECT_TRUE(TDMethod(TDMethod::remove).carriesBody());
}

TEST(TDRequest, ParametersKeepTheirRawText) {
  TDRequest request{TDMethod::post, {"media", "jobs", TDPathSegment::param("a b/c"), "cancel"}, {}, {}, {}};
  EXPECT_EQ(request.path[2].kind, TDPathSegment::Kind::param);
  EXPECT_EQ(request.path[2].text, "a b/c");
  EXPECT_EQ(request.path[0].kind, TDPathSegment::Kind::literal);
}

struct Filter {
  std::vector<AnyCodableValue> b;
  double a = 0;
  std::optional<int> c;
  Nullable<int> d;
  static auto wireFields() {
    return std::tuple{wireField("b", &Filter::b), wireField("a", &Filter::a), wireField("c", &Filter::c),
                      wireField("d", &Filter::d)};
  }
};

TEST(QueryRule, SortsMembersAndFlattensScalars) {
  Filter filter{{AnyCodableValue::integer(1), AnyCodableValue::string("x"), AnyCodableValue::null(),
                 AnyCodableValue::boolean(true), AnyCodableValue::object({})},
                2.5,
                std::nullopt,
                Nullable<int>::null()};
  TDRequest request{TDMethod::get, {}, {}, TDWireValue(filter), {}};
  EXPECT_EQ(request.queryItems(), (Items{{"a", "2.5"}, {"b", "1"}, {"b", "x"}, {"b", "true"}}));
}

TEST(QueryRule, NumberTexts) {
  struct Case {
    const char* json;
    const char* text;
  };
  for (auto [json, text] :
       {Case{"3.0", "3"}, Case{"-0.0", "0"}, Case{"8999999999999999", "8999999999999999"},
        Case{"9006999999999999", "9006999999999999"}, Case{"9007000000000000", "9.007e+15"}, Case{"1e16", "1e+16"},
        Case{"10000000000000000", "1e+16"}, Case{"0.1", "0.1"}, Case{"-2.5", "-2.5"}}) {
    auto items = TDRequest::queryItems(std::string(R"({"n":)") + json + "}");
    ASSERT_EQ(items.size(), 1u) << json;
    EXPECT_EQ(items[0].value, text) << json;
  }
}

TEST(QueryRule, NonObjectsGiveNoItems) {
  for (auto json : {"[1,2]", "3", R"("x")", "null", "not json"})
    EXPECT_TRUE(TDRequest::queryItems(json).empty()) << json;
  TDRequest none{TDMethod::get, {}, {}, {}, {}};
  EXPECT_TRUE(none.queryItems().empty());
  TDRequest array{TDMethod::get, {}, {}, TDWireValue(std::vector<int>{1}), {}};
  EXPECT_TRUE(array.queryItems().empty());
  TDRequest broken{TDMethod::get, {}, {}, TDWireValue(std::map<std::string, double>{{"x", NAN}}), {}};
  EXPECT_TRUE(broken.queryItems().empty());
}

}  // namespace
}  // namespace Tandro
