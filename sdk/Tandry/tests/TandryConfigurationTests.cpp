/*
 * Pins down how a TandryConfiguration is made, from a client document or from plain fields, and
 * the exact wording with which bad input is refused. Document tests start from one valid document,
 * change or drop a part of it and hand the dumped text to fromClientDocument; others call make,
 * with and ownKeychainGroup directly. A result holds either a configuration or a
 * ConfigurationError, so success is checked before either side is used in the table loops. The
 * messages are compared as text, so rewording one in the library breaks the tests here.
 */
#include "Tandry/Configuration/TandryConfiguration.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace Tandry;
using nlohmann::json;

namespace {

// The platform is macos, yet the ios part is present with a different bundle and prefix, so a test
// can tell which part was read. The id is in capitals to show that it comes out in lower case. The
// text is parsed anew on each call, so a caller may change its result freely.
json validDocument() {
  return json::parse(R"({
      "schema": 1,
      "environment": {"ref": "abc123", "slug": "prod", "name": "Production", "production": true},
      "app": {"id": "0B6F4C1E-9A2D-4F3B-8E7A-1C2D3E4F5A6B", "platform": "macos", "slug": "corvane",
              "macos": {"bundle": "app.corvane.mac", "team_id": "ABCDE12345"},
              "ios": {"bundle": "app.corvane.ios", "app_id_prefix": "IOS0000000"}},
      "url": "https://abc123.tandry.example",
      "publishable_key": "td_abc123_c_0123",
      "keychain_group": "ABCDE12345.app.corvane.shared",
      "auth": {"rp_id": "corvane.example"},
      "backends": [{"machine": "media", "url": "https://media.example.com"}]
    })");
}

// Goes through dumped text, so the document passes the same parsing as one received as a string.
std::expected<TandryConfiguration, ConfigurationError> read(const json& document,
                                                            std::optional<ConsentOptions> consent = std::nullopt) {
  return TandryConfiguration::fromClientDocument(document.dump(), std::move(consent));
}

// Gives "(made)" for a document that was accepted, so a wrong acceptance shows up as a plain text
// mismatch; calling error() on a result that holds a value would be undefined behaviour.
std::string refusalOf(const json& document, std::optional<ConsentOptions> consent = std::nullopt) {
  auto made = read(document, std::move(consent));
  if (made) return "(made)";
  return made.error().description();
}

// The pointer may name a member that is not there yet, which is then added, or an array element
// such as /backends/0/url. A null value replaces the member and leaves its key in place; to remove
// the key, use without.
json with(const char* pointer, json value) {
  auto document = validDocument();
  document[json::json_pointer(pointer)] = std::move(value);
  return document;
}

// Erases by key from the parent: /app/ios/bundle becomes the parent /app/ios and the key bundle.
// The last part must therefore name an object's member, since erasing by key from an array throws.
json without(const char* pointer) {
  auto document = validDocument();
  auto path = json::json_pointer(pointer);
  document[path.parent_pointer()].erase(path.back());
  return document;
}

// Stands in front of the text that description() gives; the error's message field is compared
// without it further down.
const std::string prefix = "Tandry configuration: ";
const std::string https = "the project's address must be https (http only for this machine): ";
const std::string origin = "the project's address is its origin alone, with no path, user, query or fragment: ";
const std::string secret = "a secret key never goes into an app: the SDK takes the publishable key (td_<ref>_c\u2026)";
const std::string publishable = "publishableKey is the project's publishable key (td_<ref>_c\u2026)";

}  // namespace

TEST(TandryConfiguration, RefusesBadDocumentsWithTheirMessages) {
  // The second and third backends are both bad, one by its path and one by its scheme. The
  // expected message names media, so checking goes in list order and stops at the first bad
  // backend.
  auto twoBadBackends = validDocument();
  twoBadBackends["backends"] = json::parse(
      R"([{"machine": "ok", "url": "https://ok.example"}, {"machine": "media", "url": "https://media.example/x"},
            {"machine": "late", "url": "http://late.example"}])");
  // Some rows guard close calls. The host localhost.example only begins like localhost, so hosts
  // must be compared whole. The scheme is matched in lower case only. A bare "?" counts as a query
  // even with nothing after it. An address without a scheme still parses as a URL and so gets the
  // https message, not the "is not a URL" one. The key td_a_s is recognised as secret without any
  // further part, while td__c fails because its reference is empty.
  const struct {
    const char* name;
    json document;
    std::string message;
  } cases[] = {
      {"schema 2", with("/schema", 2), "client document schema 2 is not one this SDK reads (1)"},
      {"url not a URL", with("/url", "https://a b"), "url https://a b is not a URL"},
      {"http elsewhere", with("/url", "http://abc123.tandry.example"), https + "http://abc123.tandry.example"},
      {"http on a look-alike", with("/url", "http://localhost.example:80"), https + "http://localhost.example:80"},
      {"no scheme", with("/url", "abc123.tandry.example"), https + "abc123.tandry.example"},
      {"other scheme", with("/url", "ftp://localhost"), https + "ftp://localhost"},
      {"scheme in capitals", with("/url", "HTTPS://abc.example"), https + "HTTPS://abc.example"},
      {"a path", with("/url", "https://abc.example/v1"), origin + "https://abc.example/v1"},
      {"a user", with("/url", "https://me@abc.example"), origin + "https://me@abc.example"},
      {"a query", with("/url", "https://abc.example?x=1"), origin + "https://abc.example?x=1"},
      {"an empty query", with("/url", "https://abc.example/?"), origin + "https://abc.example/?"},
      {"a fragment", with("/url", "https://abc.example#top"), origin + "https://abc.example#top"},
      {"secret key", with("/publishable_key", "td_abc123_s_0123"), secret},
      {"secret key, short", with("/publishable_key", "td_a_s"), secret},
      {"other key", with("/publishable_key", "pk_live_123"), publishable},
      {"key without a reference", with("/publishable_key", "td__c"), publishable},
      {"key in capitals", with("/publishable_key", "td_ABC_c"), publishable},
      {"backend with a path", twoBadBackends,
       "backend media's address is its origin alone, with no path, user, query or fragment: https://media.example/x"},
      {"backend url not a URL", with("/backends/0/url", "https://[nope"),
       "backend media's url https://[nope is not a URL"},
      {"backend over http", with("/backends/0/url", "http://media.example"),
       "backend media's address must be https (http only for this machine): http://media.example"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusalOf(c.document), prefix + c.message) << c.name;
}

TEST(TandryConfiguration, UnreadableDocumentsFailBeforeTheirSchemaIsLookedAt) {
  // Wrong in two ways at once. With schema 2 alone the refusal speaks of the schema; here the
  // missing key must win, which shows that the whole document is decoded before its schema number
  // is judged.
  auto schemaTwoWithoutKey = without("/publishable_key");
  schemaTwoWithoutKey["schema"] = 2;
  // Types are not converted: "1" is no schema number, and 1.5 is not cut down to 1. The ios part
  // without a bundle fails although the platform is macos, so both parts are decoded whichever one
  // is used.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"no key", schemaTwoWithoutKey.dump()},
      {"not JSON", "{"},
      {"not an object", "[]"},
      {"null url", with("/url", nullptr).dump()},
      {"schema as text", with("/schema", "1").dump()},
      {"schema with a fraction", with("/schema", 1.5).dump()},
      {"production as text", with("/environment/production", "yes").dump()},
      {"no platform", without("/app/platform").dump()},
      {"an apple part without bundle", without("/app/ios/bundle").dump()},
      {"team id as a number", with("/app/macos/team_id", 5).dump()},
      {"backends as an object", with("/backends", json::object()).dump()},
      {"backend without machine", without("/backends/0/machine").dump()},
      {"auth as text", with("/auth", "x").dump()},
  };
  for (const auto& c : cases) {
    // Takes the text directly, since broken JSON such as a lone brace cannot come out of a json
    // value.
    auto made = TandryConfiguration::fromClientDocument(c.text);
    ASSERT_FALSE(made) << c.name;
    // Only the beginning is fixed; what follows the colon may vary with the fault.
    EXPECT_THAT(made.error().description(), testing::StartsWith(prefix + "the client document cannot be read: "))
        << c.name;
    EXPECT_EQ(made.error().kind, ConfigurationError::Kind::invalid);
  }
}

TEST(TandryConfiguration, AcceptsOriginsOfThisMachineOverHttp) {
  for (const char* url : {"http://localhost", "http://localhost:54321", "http://127.0.0.1", "http://127.0.0.1:8080/",
                          "http://[::1]", "http://[::1]:9000", "https://abc.example/", "https://abc.example:8443"}) {
    auto made = read(with("/url", url));
    // The streamed part is evaluated only when the assertion fails, so error() is not called on a
    // configuration that was made.
    ASSERT_TRUE(made) << url << ": " << made.error().message;
  }
}

TEST(TandryConfiguration, DerivesItsFieldsFromTheDocument) {
  // Unknown members are added at three depths: in environment, in app and at the top. The result
  // must equal the one from the untouched document, so they are ignored and leave no trace.
  auto extra = with("/environment/project_id", "p-1");
  extra["app"]["unknown"] = {{"deep", 1}};
  extra["whatever"] = true;
  auto made = read(extra);
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(*made, *read(validDocument()));
  EXPECT_EQ(made->url.absoluteString(), "https://abc123.tandry.example");
  EXPECT_EQ(made->publishableKey, "td_abc123_c_0123");
  EXPECT_EQ(made->keychainGroup, "ABCDE12345.app.corvane.shared");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(made->environmentInfo, (TandryConfiguration::Environment{"abc123", "prod", "Production", true}));
  ASSERT_EQ(made->backends.size(), 1u);
  EXPECT_EQ(made->backends[0].machine, "media");
  EXPECT_EQ(made->passkeyRelyingParty, "corvane.example");
  EXPECT_EQ(made->appBundle, "app.corvane.mac");
  // The id is put in lower case.
  EXPECT_EQ(made->appID, "0b6f4c1e-9a2d-4f3b-8e7a-1c2d3e4f5a6b");
  // The macos part has no app_id_prefix, so its team_id is used.
  EXPECT_EQ(made->appIDPrefix, "ABCDE12345");
  EXPECT_EQ(made->appSlug, "corvane");
  // The document says nothing about analytics, and that means everything is on.
  EXPECT_EQ(made->analytics, AnalyticsOptions::allOn());

  // These documents are accepted, and a field that cannot be derived is left unset. An
  // app_id_prefix that is present but empty gives no prefix at all, because team_id is used only
  // when the member is absent. An id without its hyphens is dropped, and an empty slug counts as
  // none.
  const struct {
    const char* name;
    json document;
    std::optional<std::string> bundle, prefix, appID, slug;
  } cases[] = {
      {"macos without its part", without("/app/macos"), std::nullopt, std::nullopt,
       "0b6f4c1e-9a2d-4f3b-8e7a-1c2d3e4f5a6b", "corvane"},
      {"ios ignores the macos part", with("/app/platform", "ios"), "app.corvane.ios", "IOS0000000",
       "0b6f4c1e-9a2d-4f3b-8e7a-1c2d3e4f5a6b", "corvane"},
      {"empty prefix does not fall back", with("/app/macos/app_id_prefix", ""), "app.corvane.mac", std::nullopt,
       "0b6f4c1e-9a2d-4f3b-8e7a-1c2d3e4f5a6b", "corvane"},
      {"an id that is not a UUID", with("/app/id", "0B6F4C1E9A2D4F3B8E7A1C2D3E4F5A6B"), "app.corvane.mac", "ABCDE12345",
       std::nullopt, "corvane"},
      {"empty bundle and slug", with("/app/slug", ""), "app.corvane.mac", "ABCDE12345",
       "0b6f4c1e-9a2d-4f3b-8e7a-1c2d3e4f5a6b", std::nullopt},
  };
  for (const auto& c : cases) {
    auto derived = read(c.document);
    ASSERT_TRUE(derived) << c.name << ": " << derived.error().message;
    EXPECT_EQ(derived->appBundle, c.bundle) << c.name;
    EXPECT_EQ(derived->appIDPrefix, c.prefix) << c.name;
    EXPECT_EQ(derived->appID, c.appID) << c.name;
    EXPECT_EQ(derived->appSlug, c.slug) << c.name;
  }
}

TEST(TandryConfiguration, ChecksConsentOptions) {
  std::string sixtyFour;
  // Gives 128 code points and 192 bytes in UTF-8, yet passes the limit of 64, so the length is
  // counted in characters as a reader sees them. One more x makes 65 and is refused.
  for (int index = 0; index < 64; ++index) sixtyFour += "e\u0301";  // one character of two code points
  const std::string keyPrefix = "consent.start: ";
  // The braces fill the starting states, the text version and the custom keys, in that order. A
  // platform key may have 64 characters: one a and 63 underscores pass, one a and 64 more letters
  // do not. The name after "custom." needs at least one character and at most 48. A custom key may
  // have a starting state without being listed among the custom keys, as custom.a shows.
  const struct {
    const char* name;
    ConsentOptions consent;
    std::optional<std::string> message;
  } cases[] = {
      {"64 characters", {{}, sixtyFour, {}}, std::nullopt},
      {"no text version", {{{"analytics", ConsentState::granted}}, std::nullopt, {"custom.a"}}, std::nullopt},
      {"custom key of one letter", {{{"custom.a", ConsentState::denied}}, "1", {}}, std::nullopt},
      {"platform key of 64", {{{"a" + std::string(63, '_'), ConsentState::denied}}, "1", {}}, std::nullopt},
      {"65 characters", {{}, sixtyFour + "x", {}}, "consent.textVersion: 1 to 64 characters"},
      {"empty text version", {{}, "", {}}, "consent.textVersion: 1 to 64 characters"},
      {"capital C",
       {{{"Custom.a", ConsentState::granted}}, "1", {}},
       "consent.start: Custom.a is not a consent key (a platform key, or custom.<name>)"},
      {"custom. alone",
       {{{"custom.", ConsentState::granted}}, "1", {}},
       "consent.start: custom. is not a consent key (a platform key, or custom.<name>)"},
      {"platform key of 65",
       {{{"a" + std::string(64, 'b'), ConsentState::granted}}, "1", {}},
       "consent.start: a" + std::string(64, 'b') + " is not a consent key (a platform key, or custom.<name>)"},
      {"custom key that is a platform key",
       {{}, "1", {"custom.ok", "analytics"}},
       "consent.customKeys: analytics is not custom.<name> (a-z, 0-9 and _, 48 at most)"},
      {"custom name of 49",
       {{}, "1", {"custom." + std::string(49, 'x')}},
       "consent.customKeys: custom." + std::string(49, 'x') + " is not custom.<name> (a-z, 0-9 and _, 48 at most)"},
  };
  for (const auto& c : cases) {
    auto made = read(validDocument(), c.consent);
    // No message means that the options must be accepted; the loop moves on before error() is
    // reached.
    if (!c.message) {
      EXPECT_TRUE(made) << c.name << ": " << made.error().message;
      continue;
    }
    ASSERT_FALSE(made) << c.name;
    EXPECT_EQ(made.error().message, *c.message) << c.name;
  }
}

TEST(TandryConfiguration, WithReplacesOnlyWhatIsGiven) {
  auto made = *read(validDocument());
  EXPECT_EQ(*made.with(std::nullopt, std::nullopt, std::nullopt), made);
  // The change comes back as a new configuration, and made keeps its own values for the
  // comparisons below.
  auto grouped = *made.with(std::nullopt, std::nullopt, "group.corvane");
  EXPECT_EQ(grouped.appGroup, "group.corvane");
  EXPECT_EQ(grouped.publishableKey, made.publishableKey);
  // Replaced consent options are checked again, and one bad argument refuses the whole call even
  // though the group is fine.
  auto refused = made.with(ConsentOptions{{}, "", {}}, std::nullopt, "group.corvane");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "consent.textVersion: 1 to 64 characters");
}

TEST(TandryConfiguration, MadeFromFieldsChecksTheProjectThenEachBackend) {
  // The address is parsed here, so it must be a valid URL; dereferencing a failed parse would be
  // undefined.
  auto backend = [](const char* machine, const char* url) {
    return TandryConfiguration::Backend{machine, *URL::parse(url)};
  };
  // The project passes, since http is allowed for localhost, and so does the first backend. The
  // path of media then ends the checking before late and its http address are looked at.
  auto made = TandryConfiguration::make("http://localhost:9", "td_x_c", std::nullopt,
                                        {backend("ok", "https://ok.example"), backend("media", "https://m.example/x"),
                                         backend("late", "http://late.example")});
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message,
            "backend media's address is its origin alone, with no path, user, query or fragment: https://m.example/x");
  // Both the key and the backend are bad. The key's message must come out, so the project is
  // checked before its backends.
  auto keyFirst =
      TandryConfiguration::make("http://localhost:9", "td_x_s", std::nullopt, {backend("media", "http://m.example")});
  EXPECT_EQ(keyFirst.error().message, secret);
  auto fine = TandryConfiguration::make("http://localhost:9", "td_x_c");
  ASSERT_TRUE(fine);
  // Without a client document there is no environment to describe.
  EXPECT_EQ(fine->environmentInfo, std::nullopt);
}

TEST(TandryConfiguration, OwnKeychainGroup) {
  auto configuration = [](std::optional<std::string> group, std::optional<std::string> prefix) {
    auto made = *TandryConfiguration::make("https://abc.example", "td_x_c", std::move(group));
    // The prefix is set after make, which is not given one here.
    made.appIDPrefix = std::move(prefix);
    return made;
  };
  // The own group is a ten-character prefix, a dot and the bundle. The prefix is appIDPrefix if
  // set, otherwise the first non-empty part of the group: "..ABCDE12345.shared" gives ABCDE12345.
  // It must be made of capitals and digits, and a bad appIDPrefix does not fall back to the group.
  // There is no own group when the result equals the shared one, as ABCDE12345 with studio.shared
  // does, nor when the shared group is missing, even if a prefix is set.
  const struct {
    const char* name;
    std::optional<std::string> group, prefix, bundle, own;
  } cases[] = {
      {"group's first part", "ABCDE12345.studio.shared", std::nullopt, "app.corvane", "ABCDE12345.app.corvane"},
      {"leading dots passed over", "..ABCDE12345.shared", std::nullopt, "app.corvane", "ABCDE12345.app.corvane"},
      {"a group without a dot", "ABCDE12345", std::nullopt, "app.corvane", "ABCDE12345.app.corvane"},
      {"the prefix wins", "ABCDE12345.shared", "ZYXWV98765", "app.corvane", "ZYXWV98765.app.corvane"},
      {"lower-case letter", "ABCDe12345.shared", std::nullopt, "app.corvane", std::nullopt},
      {"nine characters", "ABCDE1234.shared", std::nullopt, "app.corvane", std::nullopt},
      {"bad prefix", "ABCDE12345.shared", "abc", "app.corvane", std::nullopt},
      {"equal to the group", "ABCDE12345.studio.shared", std::nullopt, "studio.shared", std::nullopt},
      {"only dots", "...", std::nullopt, "app.corvane", std::nullopt},
      {"no group", std::nullopt, "ABCDE12345", "app.corvane", std::nullopt},
      {"no bundle", "ABCDE12345.shared", std::nullopt, std::nullopt, std::nullopt},
      {"empty bundle", "ABCDE12345.shared", std::nullopt, "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(configuration(c.group, c.prefix).ownKeychainGroup(c.bundle), c.own) << c.name;
}
