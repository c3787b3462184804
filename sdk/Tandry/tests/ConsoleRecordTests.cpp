#include "Tandry/Console/BodyReference.hpp"
#include "Tandry/Console/TDNetworkCategory.hpp"
#include "Tandry/Text/SHA256.hpp"

#include <gtest/gtest.h>

using namespace Tandry;

TEST(ConsoleCategories, PathsAreFiledByTheirFirstPrefix) {
  struct Case {
    std::string path;
    TDNetworkCategory category;
  } cases[] = {
      {"/auth/token/refresh", TDNetworkCategory::session},   {"/auth/token/refreshed", TDNetworkCategory::session},
      {"/auth/pow/challenge", TDNetworkCategory::session},   {"/auth/installations/x", TDNetworkCategory::session},
      {"/auth/login", TDNetworkCategory::auth},              {"/oauth/authorize", TDNetworkCategory::auth},
      {"/Auth/login", TDNetworkCategory::backend},           {"/analytics/batch", TDNetworkCategory::analytics},
      {"/analytics", TDNetworkCategory::backend},            {"/flags/all", TDNetworkCategory::flags},
      {"/notify/x", TDNetworkCategory::notifications},       {"/storage/v1/o", TDNetworkCategory::storage},
      {"/v1/episodes", TDNetworkCategory::backend},          {"", TDNetworkCategory::backend},
  };
  for (const auto& c : cases) EXPECT_EQ(categoryForPath(c.path), c.category) << c.path;

  EXPECT_EQ(pathOfURL("not a url at all"), "not a url at all");
  EXPECT_EQ(pathOfURL("https://host.example"), "/");
  EXPECT_EQ(pathOfURL("https://"), "/");
  EXPECT_EQ(pathOfURL("https://h.example/a%20b?q=1#f"), "/a b");
  EXPECT_EQ(pathOfURL("weird:// h/x y?z"), "/x y?z");
}

TEST(ConsoleCategories, RawValuesTitlesAndDefaults) {
  EXPECT_EQ(allNetworkCategories().size(), 9u);
  EXPECT_EQ(defaultVisibleCategories(),
            (std::vector<TDNetworkCategory>{TDNetworkCategory::backend, TDNetworkCategory::auth, TDNetworkCategory::app,
                                            TDNetworkCategory::storage, TDNetworkCategory::notifications}));
  for (auto category : allNetworkCategories()) EXPECT_EQ(networkCategory(rawValue(category)), category);
  EXPECT_EQ(networkCategory("Backend"), std::nullopt);
  EXPECT_EQ(title(TDNetworkCategory::notifications), "Notifications");
  EXPECT_TRUE(isInfrastructure(TDNetworkCategory::realtime));
  EXPECT_FALSE(isInfrastructure(TDNetworkCategory::app));
  EXPECT_EQ(ConsoleLabels::sdk, "tandry");
}

TEST(ConsoleBodies, HeadersAreFoundIgnoringCaseAndAnsweredLowerCase) {
  std::map<std::string, std::string> fields = {{"content-TYPE", "Multipart/Form-Data; boundary=X"}, {"X-Empty", ""}};
  EXPECT_EQ(lowercasedHeader("Content-Type", fields), "multipart/form-data; boundary=x");
  EXPECT_EQ(lowercasedHeader("x-empty", fields), "");
  EXPECT_EQ(lowercasedHeader("Content-Encoding", fields), std::nullopt);
  EXPECT_EQ(lowercasedHeader("Content-Type", {}), std::nullopt);
}

TEST(ConsoleBodies, BodiesAreKeptInlineInABlobOrCut) {
  const auto limits = ConsoleStorageLimits::standard();
  EXPECT_FALSE(sha256Hex(std::nullopt, limits));
  auto empty = sha256Hex(std::string(), limits);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->reference, TDBodyRef::empty());
  EXPECT_FALSE(empty->blob);
  EXPECT_NE(TDBodyRef::empty(), (TDBodyRef{std::nullopt, std::nullopt, 0, false}));

  struct Case {
    std::size_t size;
    bool inlined, truncated;
  } cases[] = {{1, true, false}, {32768, true, false}, {32769, false, false}, {5242880, false, false},
               {5242881, false, true}};
  for (const auto& c : cases) {
    std::string body(c.size, 'b');
    body[0] = 'a';
    auto stored = sha256Hex(body, limits);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->reference.size, static_cast<std::int64_t>(c.size));
    EXPECT_EQ(stored->reference.truncated, c.truncated);
    EXPECT_EQ(stored->reference.inlineBytes.has_value(), c.inlined);
    EXPECT_EQ(stored->blob.has_value(), !c.inlined);
    if (c.inlined) {
      EXPECT_EQ(*stored->reference.inlineBytes, body);
      continue;
    }
    auto kept = body.substr(0, std::min<std::size_t>(c.size, 5242880));
    EXPECT_EQ(stored->blob->bytes, kept);
    EXPECT_EQ(stored->blob->key, hexString(sha256(kept)));
    EXPECT_EQ(stored->reference.blobKey, stored->blob->key);
  }
  // Two long bodies that share their first 5 MiB share their key, not their size.
  auto longer = sha256Hex(std::string(5242890, 'z'), limits);
  auto shorter = sha256Hex(std::string(5242885, 'z'), limits);
  EXPECT_EQ(longer->blob->key, shorter->blob->key);
  EXPECT_NE(longer->reference.size, shorter->reference.size);
  EXPECT_EQ(hexString(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
