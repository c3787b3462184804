#include "Console/RedactionPatterns.hpp"
#include "Tandry/Console/ConsoleLog.hpp"
#include "Tandry/Console/Redaction.hpp"
#include "Tandry/Text/UTF8.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <random>
#include <thread>

namespace Tandry {

namespace {

const std::string jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.sig_value-1";

struct TextCase {
  std::string in, out;
};

void expectEach(std::string (*redact)(std::string_view), const std::vector<TextCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(redact(c.in), c.out) << c.in;
}

}  // namespace

TEST(ConsoleRedaction, KeysAreSensitiveByNameFragmentOrLastWord) {
  struct Case {
    std::string key;
    bool sensitive;
  } cases[] = {
      {"password", true},       {"PASSWORD", true},      {"access-token", true}, {"refreshToken", true},
      {"userPassword", true},   {"X-Api-Key", true},     {"myAppCheckValue", true}, {"session", true},
      {"phone_number", true},   {"user_phone", true},    {"tokenType", false},   {"sessionId", false},
      {"author", false},        {"name", false},         {"", false},            {"__", false},
      {"Ocp-Apim-Subscription-Key", true},
  };
  for (const auto& c : cases) EXPECT_EQ(isSensitiveKey(c.key), c.sensitive) << c.key;

  using Words = std::vector<std::string>;
  EXPECT_EQ(Redaction::keyWords("userPassword"), (Words{"user", "password"}));
  EXPECT_EQ(Redaction::keyWords("API_KEY"), (Words{"api", "key"}));
  EXPECT_EQ(Redaction::keyWords("HTTPServer"), (Words{"httpserver"}));
  EXPECT_EQ(Redaction::keyWords("user2Name--x"), (Words{"user2", "name", "x"}));
  EXPECT_EQ(Redaction::keyWords("_-_"), Words{});
  EXPECT_EQ(Redaction::normalizedKey("Client_Secret-X"), "clientsecretx");
}

TEST(ConsoleRedaction, TheTextChainTakesQueriesQuotedValuesSecretsAndPersonalData) {
  expectEach(redactedText, {
      {"user=ann&password=hunter2&next=/home", "user=ann&password=***&next=/home"},
      {"a=1&&token=x", "a=1&&token=***"},
      {"a=1&b=2", "a=1&b=2"},
      {"the value x = 5 here", "the value x = 5 here"},
      {"api%5Fkey=abc&z=1", "api%5Fkey=***&z=1"},
      {"bad%zzkey=1", "bad%zzkey=1"},
      {R"({"password": "hunter2", "name": "Ann"})", R"({"password": "***", "name": "Ann"})"},
      {R"({"token": 12345, "otp" : true})", R"({"token": 12345, "otp" : true})"},
      {R"(x "secret": "abc)", R"(x "secret": "***")"},
      {R"("pass\"word": "a", "refresh_token":"b\"c", "k": "v")", R"("pass\"word": "a", "refresh_token":"***", "k": "v")"},
      {R"(an "unclosed quote)", R"(an "unclosed quote)"},
      {"Bearer " + jwt + " ok", "Bearer *** ok"},
      {"eyJabc is short", "eyJabc is short"},
      {"scan otpauth://totp/A?secret=B'x", "scan ***'x"},
      {"key sk_live_abcdefgh12 end", "key *** end"},
      {"rk_test_ABCDEFGH", "***"},
      {"xsk_live_abcdefgh12", "xsk_live_abcdefgh12"},
      {"td_proj1_sABCDEFGH12", "***"},
      {"td_proj1_pABCDEFGH12", "td_proj1_pABCDEFGH12"},
      {"atd_proj1_sABCDEFGH12", "atd_proj1_sABCDEFGH12"},
      {"a long run abcdefghijklmnopqrstuvwxyz0123456789", "a long run abcdefghijklmnopqrstuvwxyz0123456789"},
  });
}

TEST(ConsoleRedaction, PersonalDataAndItsNearMisses) {
  expectEach(redactedPersonal, {
      {"write to ann.lee+x@example.co.uk today", "write to *** today"},
      {"a@b.c", "a@b.c"},
      {"GB82WEST12345698765432", "***"},
      {"iban GB82 WEST 1234 5698 7654 32.", "iban ***."},
      {"GB83WEST12345698765432", "GB83WEST12345698765432"},
      {"+44 20 7946 0958", "***"},
      {"call +1 (555) 010-9999 now", "call *** now"},
      {"%2B4420794609", "***"},
      {"+12345678901234567", "+12345678901234567"},
      {"at 1700000000 ms", "at 1700000000 ms"},
      {"0612345678", "***"},
      {"00441234567890", "***"},
      {"00012345678", "00012345678"},
      {"2024-05-01 12", "2024-05-01 12"},
      {"2024-05-01", "2024-05-01"},
      {"4111111111111111", "***"},
      {"4111 1111 1111 1111", "***"},
      {"1111111111111117", "1111111111111117"},
      {"1234 5678 9012 3456", "***"},
      {"1234 5678 9012 345 6", "1234 5678 9012 345 6"},
      {"order_0612345678", "order_0612345678"},
      {"v1.0612345678", "v1.0612345678"},
      // Arabic-Indic digits count as digits.
      {"\xD9\xA0\xD9\xA6\xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4\xD9\xA5\xD9\xA6\xD9\xA7\xD9\xA8", "***"},
      {"\xD9\xA1\xD9\xA7\xD9\xA0\xD9\xA0\xD9\xA0\xD9\xA0\xD9\xA0\xD9\xA0\xD9\xA0\xD9\xA0", 
       "\xD9\xA1\xD9\xA7\xD9\xA0\xD9\xA0\xD9\xA0\xD9\xA0\xD9\xA0\xD9\xA0\xD9\xA0\xD9\xA0"},
  });
  EXPECT_TRUE(Redaction::passesLuhn("4111111111111111"));
  EXPECT_FALSE(Redaction::passesMod97(""));
  EXPECT_EQ(Redaction::asciiDigits("x\xD9\xA3y"), "x3y");
}

TEST(ConsoleRedaction, URLsKeepHostPortAndSchemeAndLoseCredentials) {
  expectEach(redactedURL, {
      {"https://ann:pw@example.com:8443/p?x=1&token=abc#frag", "https://***:***@example.com:8443/p?x=1&token=***#frag"},
      {"https://example.com/cb#access_token=abc&state=1", "https://example.com/cb#access_token=***&state=1"},
      {"https://example.com/cb#mail-ann@example.com", "https://example.com/cb#***"},
      {"https://example.com/u/ann@example.com/x", "https://example.com/u/***/x"},
      {"https://example.com/p?code", "https://example.com/p?code=***"},
      {"https://example.com/p?to=ann@example.com", "https://example.com/p?to=***"},
      {"not a url //ann@host and more", "not a url //***@host and more"},
      {"https://example.com/plain?a=1#top", "https://example.com/plain?a=1#top"},
      {"/path?password=x", "/path?password=***"},
      {"", ""},
  });
}

TEST(ConsoleRedaction, HeadersByNamePrefixAndValue) {
  std::map<std::string, std::string> headers = {
      {"Authorization", "Bearer x"}, {"COOKIE", "a=b"}, {"Set-Cookie", "s=1"},
      {"X-Tandry-SDK", "tandry-cpp/0.20.0"}, {"x-tandry-client-version", "1"}, {"X-Tandry-Installation", "abc"},
      {"Idempotency-Key", "k1"}, {"X-Refresh-Token", "t"}, {"My-ApiKey", "v"}, {"DPoP", "proof"},
      {"Location", "https://u:p@h.example/x?token=t"}, {"Accept", "text/plain"}, {"X-Note", "mail ann@example.com"}};
  std::map<std::string, std::string> expected = {
      {"Authorization", "***"}, {"COOKIE", "***"}, {"Set-Cookie", "***"},
      {"X-Tandry-SDK", "tandry-cpp/0.20.0"}, {"x-tandry-client-version", "1"}, {"X-Tandry-Installation", "***"},
      {"Idempotency-Key", "k1"}, {"X-Refresh-Token", "***"}, {"My-ApiKey", "***"}, {"DPoP", "***"},
      {"Location", "https://***:***@h.example/x?token=***"}, {"Accept", "text/plain"}, {"X-Note", "mail ***"}};
  EXPECT_EQ(redactedHeaders(headers), expected);
  EXPECT_EQ(redactedMetadata({{"password", "x"}, {"note", "ann@example.com"}, {"count", "3"}}),
            (std::map<std::string, std::string>{{"password", "***"}, {"note", "***"}, {"count", "3"}}));
}

TEST(ConsoleRedaction, BodiesAsJSONTextOrBytes) {
  expectEach(redactedBody, {
      {R"({"user":{"password":"p","name":"Ann"},"list":[{"token":"t"},{"x":1}],"url":"https://a/b"})",
       R"({"list":[{"token":"***"},{"x":1}],"url":"https://a/b","user":{"name":"Ann","password":"***"}})"},
      {R"({"credentials": {"a": 1}, "ok": [true]})", R"({"credentials":"***","ok":[true]})"},
      {R"([{"key":"api_key","value":"v1"},{"key":"color","value":"red"}])",
       R"([{"key":"api_key","value":"***"},{"key":"color","value":"red"}])"},
      {R"({"note":"mail ann@example.com","phone_like":4155550100,"phone":4155550100})",
       R"({"note":"mail ***","phone":"***","phone_like":4155550100})"},
      {R"( {"b" : "x/y", "a": [1, 2.5, -0.125, 1e300, true, null, "tab\tq\"\u0001"]} )",
       R"({"a":[1,2.5,-0.125,1e+300,true,null,"tab\tq\"\u0001"],"b":"x/y"})"},
      {R"("lone text ann@example.com")", R"("lone text ***")"},
      {"42", "42"},
      {"a=1&password=p&b=2", "a=1&password=***&b=2"},
      {"plain words and " + jwt, "plain words and ***"},
      {"", ""},
      // What follows a NUL is no part of a document: the whole text gets the text rules.
      {std::string("{\"a\":1}\0{\"password\":\"p\"}", 24), std::string("{\"a\":1}\0{\"password\":\"***\"}", 26)},
  });
  // Not UTF-8: only the secret's bytes are masked, the length kept.
  std::string binary = "\xFF\xFE" + jwt + std::string("\x00\x01 ann@example.com", 18);
  auto masked = redactedBody(binary);
  EXPECT_EQ(masked, "\xFF\xFE" + std::string(jwt.size(), '*') + std::string("\x00\x01 ann@example.com", 18));
  EXPECT_EQ(redactedBody("\xFF no secret"), "\xFF no secret");
  // The form for a caller that keeps the bytes: none exactly where the rules change nothing (JSON is
  // always written again), else what redactedBody gives.
  for (const std::string& body : {std::string("plain words 0123456789abcdef"), std::string("\xFF no secret"),
                                  std::string("\xFF no eyJ secret"), std::string(""), std::string(1'000'001, 'x'),
                                  "plain words and " + jwt, binary, std::string(R"({"a":1})"), std::string("42")}) {
    const auto changed = redactedBodyIfChanged(body);
    EXPECT_EQ(changed.value_or(body), redactedBody(body)) << body.substr(0, 40);
    if (body.starts_with("{") || body == "42") {
      EXPECT_TRUE(changed) << body;
    } else {
      EXPECT_EQ(changed.has_value(), redactedBody(body) != body) << body.substr(0, 40);
    }
  }
}

TEST(ConsoleRedaction, SizeLimitsAndHostileBodies) {
  // Past 1,000,000 bytes JSON gets the text rules: quoted values of sensitive keys only.
  std::string big = R"({"password":"p","otp":123456,"pad":")" + std::string(1'000'000, 'x') + "\"}";
  auto redacted = redactedBody(big);
  EXPECT_EQ(redacted.substr(0, 40), R"({"password":"***","otp":123456,"pad":"xx)");
  EXPECT_EQ(redactedJSON(big).substr(0, 20), R"({"otp":"***","pad":")");

  // A million nested arrays is read as text and comes back unchanged.
  std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
  EXPECT_EQ(redactedBody(deep), deep);

  // One 5 MB line with an address near its end.
  std::string line(5'000'000, 'a');
  line += " ann@example.com";
  EXPECT_EQ(redactedBody(line), std::string(5'000'000, 'a') + " ***");

  // Texts made to make a backtracking engine work hard still end.
  std::string digits;
  for (int i = 0; i < 20000; ++i) digits += "1-";
  digits += "x";
  EXPECT_EQ(redactedText(digits), digits);
  std::string mails;
  for (int i = 0; i < 20000; ++i) mails += "a.a@";
  EXPECT_FALSE(redactedText(mails).empty());
  std::string quotes;
  for (int i = 0; i < 20000; ++i) quotes += "\"password\":\"";
  EXPECT_FALSE(redactedText(quotes).empty());
}

TEST(ConsoleRedaction, InjectedSecretsNeverComeOutAndRedactingTwiceChangesNothing) {
  const std::vector<std::string> secrets = {
      jwt, "sk_live_4eC39HqLyjWDarjtT1zdp7dc", "td_proj_sSECRETKEY99", "otpauth://totp/X?secret=JBSWY3DPEHPK3PXP",
      "ann.lee@example.com", "+44 20 7946 0958", "4111 1111 1111 1111", "GB82WEST12345698765432"};
  const std::vector<std::string> sensitiveNames = {"password", "refresh_token", "apiKey", "X-Auth-Token", "client_secret"};
  const std::string hidden = "hunter2-Hidden";
  std::mt19937 random(20261219);
  auto pick = [&](const auto& list) { return list[random() % list.size()]; };
  // Words and numbers around the secrets: a secret written next to another number (a date after
  // a phone number) is read as one longer number.
  auto word = [&] {
    static const std::vector<std::string> words = {"alpha", "see", "x/y", "ok", "mail:"};
    return pick(words);
  };
  auto noise = [&] {
    static const std::vector<std::string> words = {"alpha", "beta 12", "x/y", "2024-05-01", "ok", "id 42"};
    return pick(words);
  };
  auto encoded = [](const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
      if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
        out += static_cast<char>(c);
      } else {
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", c);
        out += escape;
      }
    }
    return out;
  };
  auto leaks = [&](const std::string& text) {
    for (const auto& secret : secrets)
      if (text.find(secret) != std::string::npos) return true;
    return text.find(hidden) != std::string::npos;
  };
  std::function<nlohmann::json(int)> document = [&](int depth) -> nlohmann::json {
    switch (depth > 3 ? random() % 3 : random() % 5) {
      case 0: return word() + " " + pick(secrets) + " " + word();
      case 1: return noise();
      case 2: return static_cast<int>(random() % 1000);
      case 3: {
        nlohmann::json object = nlohmann::json::object();
        object[noise()] = document(depth + 1);
        object[pick(sensitiveNames)] = random() % 2 ? nlohmann::json(hidden) : nlohmann::json{{"nested", hidden}};
        object["list"] = nlohmann::json::array({document(depth + 1), {{"key", pick(sensitiveNames)}, {"value", hidden}}});
        return object;
      }
      default: return nlohmann::json::array({document(depth + 1), document(depth + 1)});
    }
  };
  for (int round = 0; round < 200; ++round) {
    auto body = document(0).dump();
    auto once = redactedBody(body);
    EXPECT_FALSE(leaks(once)) << body << "\n" << once;
    EXPECT_EQ(redactedBody(once), once);

    std::map<std::string, std::string> headers = {{pick(sensitiveNames), hidden},
                                                  {"X-Info", word() + " " + pick(secrets)},
                                                  {"Authorization", "Bearer " + jwt}};
    for (const auto& [name, value] : redactedHeaders(headers)) {
      EXPECT_FALSE(leaks(value)) << name << ": " << value;
      EXPECT_EQ(redactedHeaders({{name, value}}).at(name), value);
    }

    auto url = "https://user:" + hidden + "@api.example.com/v1/" + noise().substr(0, 2) + "?" + pick(sensitiveNames) +
               "=" + hidden + "&q=" + encoded(pick(secrets)) + "#id_token=" + hidden;
    auto redactedAddress = redactedURL(url);
    EXPECT_FALSE(leaks(redactedAddress)) << url << "\n" << redactedAddress;
    EXPECT_EQ(redactedURL(redactedAddress), redactedAddress);
    EXPECT_NE(redactedAddress.find("api.example.com"), std::string::npos);
  }
}

// One reading of the text for every step: its answers are what each step's own search gives, and
// matching from the places it kept finds what the whole text holds. Long texts go through the
// blocks it reads at once, short ones place by place.
namespace {
void expectTriggersAgree(const std::string& text) {
  using namespace Redaction;
  using Matches = std::vector<std::pair<std::size_t, std::size_t>>;
  const auto found = triggersOf(text);
  EXPECT_EQ(found.equals, text.find('=') != std::string::npos) << text;
  EXPECT_EQ(found.quote, text.find('"') != std::string::npos) << text;
  EXPECT_EQ(found.at, text.find('@') != std::string::npos) << text;
  EXPECT_EQ(found.asciiDigit, text.find_first_of("0123456789") != std::string::npos) << text;
  EXPECT_EQ(found.nonASCII, !isASCII(text)) << text;
  EXPECT_EQ(found.secretLead, mayHoldSecret(text)) << text;
  for (auto pattern : {Pattern::accountNumber, Pattern::phone}) {
    const auto* starts = found.startsOf(pattern);
    ASSERT_NE(starts, nullptr);
    Matches fromStarts, whole;
    eachMatch(pattern, text, [&](std::size_t b, std::size_t e) { fromStarts.emplace_back(b, e); }, starts);
    eachMatchOverWhole(pattern, text, [&](std::size_t b, std::size_t e) { whole.emplace_back(b, e); });
    ASSERT_EQ(fromStarts, whole) << static_cast<int>(pattern) << " in " << text;
  }
  const auto narrow = triggersOf(text, false);
  EXPECT_EQ(std::tie(narrow.equals, narrow.quote, narrow.at, narrow.asciiDigit, narrow.nonASCII, narrow.secretLead,
                     narrow.accountStarts, narrow.phoneStarts),
            std::tie(found.equals, found.quote, found.at, found.asciiDigit, found.nonASCII, found.secretLead,
                     found.accountStarts, found.phoneStarts))
      << text;
}
}  // namespace

// The matcher looks only at the runs of characters a pattern is made of; over texts dense with
// near misses it must find exactly what it finds looking at the whole text, in UTF-8 and in bytes.
TEST(ConsoleRedaction, LookingOnlyWhereAMatchCanBeFindsWhatTheWholeTextHolds) {
  using namespace Redaction;
  const std::vector<std::string> pieces = {
      "0", "7", "12", "2024-05-01", " ", "  ", "-", "(", ")", "+", "%2B", "%2b", "+44 20 7946 0958",
      "4111 1111 1111 1111", "0044 20 7946 0958", "\u0663", "\u0661\u0662", "\xEF\xBC\x93", "a", "Z", "B", "b", "_",
      ".", "@", "ann@example.com", "x.y+z@sub.example.co", "GB82 WEST 1234 5698 7654 32", "DE89370400440532013000",
      "eyJ", "eyJhbGciOiJIUzI1NiJ9", ".", "eyJabcdefgh.ij.kl", "sk_live_abcdefgh12", "xrk_test_12345678",
      "td_app_sABCDEFGH1", "otpauth://totp/x?secret=1", "\"", "'", "\n", "\xC3\xA9", "\xFF", "%", "id=", "&",
      "0123456789abcdef"};
  const Pattern patterns[] = {Pattern::jwt,   Pattern::oneTimePassword, Pattern::paymentKey, Pattern::sdkSecretKey,
                              Pattern::email, Pattern::accountNumber,   Pattern::phone};
  std::mt19937 random(147);
  using Matches = std::vector<std::pair<std::size_t, std::size_t>>;
  for (int round = 0; round < 600; ++round) {
    std::string text;
    auto count = std::uniform_int_distribution<int>(0, 40)(random);
    for (int i = 0; i < count; ++i) text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    for (auto pattern : patterns) {
      Matches found, whole;
      eachMatch(pattern, text, [&](std::size_t b, std::size_t e) { found.emplace_back(b, e); });
      eachMatchOverWhole(pattern, text, [&](std::size_t b, std::size_t e) { whole.emplace_back(b, e); });
      ASSERT_EQ(found, whole) << static_cast<int>(pattern) << " in " << text;
    }
    // Matches with too few digits are not looked for where the number check would refuse them.
    EXPECT_EQ(replacedMatches(Pattern::phone, text, isPhoneOrCardNumber, fewestPhoneDigits),
              replacedMatches(Pattern::phone, text, isPhoneOrCardNumber))
        << text;
    expectTriggersAgree(text);
    for (auto pattern : secretPatterns) {
      Matches inBytes, asText;
      eachMatchInBytes(pattern, text, [&](std::size_t b, std::size_t e) { inBytes.emplace_back(b, e); });
      if (std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        eachMatchOverWhole(pattern, text, [&](std::size_t b, std::size_t e) { asText.emplace_back(b, e); });
        EXPECT_EQ(inBytes, asText) << text;
      }
    }
  }
}

// Every byte value, in every place of a block and beside every other, is read by the blocks as
// place by place: texts drawn from the whole byte range and from the bytes the steps look for.
TEST(ConsoleRedaction, TheBlocksReadEveryByteAsThePlaceByPlaceReadingDoes) {
  using namespace Redaction;
  std::mt19937 random(311);
  const std::string_view pointed = "09=\"@AZaz_.+-%(Jk:/ \x80\xFF";
  for (int round = 0; round < 400; ++round) {
    std::string text(std::uniform_int_distribution<std::size_t>(33, 300)(random), '\0');
    const bool anyByte = round % 2 == 0;
    for (auto& c : text)
      c = anyByte ? static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random))
                  : pointed[std::uniform_int_distribution<std::size_t>(0, pointed.size() - 1)(random)];
    const auto wide = triggersOf(text), narrow = triggersOf(text, false);
    ASSERT_EQ(std::tie(wide.equals, wide.quote, wide.at, wide.asciiDigit, wide.nonASCII, wide.secretLead,
                       wide.accountStarts, wide.phoneStarts),
              std::tie(narrow.equals, narrow.quote, narrow.at, narrow.asciiDigit, narrow.nonASCII, narrow.secretLead,
                       narrow.accountStarts, narrow.phoneStarts))
        << nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  // Each byte value among spaces after each of the bytes that refuse a start: within a block, across
  // two blocks and across the halves of one.
  for (int value = 1; value < 256; ++value)
    for (char before : std::string_view(" 0a_.+-Z"))
      for (std::size_t place : {10, 32, 48}) {
        std::string text(90, ' ');
        text[place] = before;
        text[place + 1] = static_cast<char>(value);
        const auto wide = triggersOf(text), narrow = triggersOf(text, false);
        ASSERT_EQ(std::tie(wide.equals, wide.quote, wide.at, wide.asciiDigit, wide.nonASCII, wide.secretLead,
                           wide.phoneStarts),
                  std::tie(narrow.equals, narrow.quote, narrow.at, narrow.asciiDigit, narrow.nonASCII,
                           narrow.secretLead, narrow.phoneStarts))
            << value << " after " << before << " at " << place;
      }
}

// The search for the leads of secrets answers as std::string_view::find wherever a lead stands: at
// either end, across the blocks it reads at once, after near misses (many places ending as a lead
// does), or nowhere.
// Places past the most the reading keeps are left to the step's own search, with the same result.
TEST(ConsoleRedaction, ATextWithMorePlacesThanAreKeptIsStillRedactedWhole) {
  std::string plenty;
  for (int i = 0; i < 20000; ++i) plenty += " (1";
  const std::string text = plenty + " x 020 7946 0958 and GB82 WEST 1234 5698 7654 32";
  const auto found = Redaction::triggersOf(text);
  EXPECT_EQ(found.startsOf(Redaction::Pattern::phone), nullptr);
  EXPECT_EQ(redactedText(text), plenty + " x *** and ***");
}

TEST(ConsoleRedaction, LookingForSeveralPartsAgreesWithFind) {
  using Redaction::holdsAny;
  const std::string_view leads[] = {"eyJ", "otpauth:", "sk_"};
  auto pad = [](std::size_t count, char c) { return std::string(count, c); };
  const std::string texts[] = {"", "eyJ", "ey", "sk_", "sk", "otpauth", "otpauth:", "xotpauth:x",
                               pad(13, 'e') + "eyJ", pad(14, 'e') + "eyJ", pad(16, 'e') + "eyJ" + pad(30, 'x'),
                               pad(40, 'e') + "ey" + pad(30, 'J'), pad(64, 'o') + "otpauth" + pad(20, ':'),
                               pad(31, 's') + "sk" + pad(31, '_'), pad(17, 'k') + "sk_", pad(100, 'x') + "otpauth:",
                               pad(47, '0') + "sk_" + pad(47, '0'), pad(200, 'e'), pad(15, 'x') + "eyJ",
                               pad(14, 'x') + "otpauth:", pad(16, '_') + pad(16, ':') + pad(16, 'J') + "sk_",
                               pad(16, '_') + pad(16, ':') + pad(16, 'J') + "s_k:eJ"};
  for (const auto& text : texts) {
    const bool found = std::ranges::any_of(leads, [&](std::string_view lead) { return text.find(lead) != std::string::npos; });
    EXPECT_EQ(holdsAny(text, leads), found) << text;
  }
}

TEST(ConsoleRedaction, TheSDKLogIsRedactedBeforeItIsWritten) {
  std::vector<std::string> written;
  auto sink = redactingLogSink([&](SystemLog::Level, std::string_view, std::string_view message) {
    written.emplace_back(message);
  });
  sink(SystemLog::Level::info, "auth", "signed in as ann@example.com with " + jwt);
  sink(SystemLog::Level::info, "auth", "nothing to hide");
  EXPECT_EQ(written, (std::vector<std::string>{"signed in as *** with ***", "nothing to hide"}));
}

// The console redacts on threads of its own that are never joined, so a process may end while a
// body is being redacted: the patterns must outlast the process's static objects. Each child ends
// mid-redaction; a freed pattern shows as a crash, now and then rather than always, hence several.
TEST(ConsoleRedaction, AProcessMayEndWhileAThreadRedacts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int child = 0; child < 8; ++child)
    EXPECT_EXIT(
        {
          std::atomic<int> rounds{0};
          std::thread([&rounds] {
            const std::string body(200000, 'x');
            for (;;) {
              redactedBody(body + " ann@example.com +44 20 7946 0958 " + body);
              rounds.fetch_add(1);
            }
          }).detach();
          while (rounds.load() < 2) std::this_thread::yield();
          std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace Tandry
