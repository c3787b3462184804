#include "Tandry/Console/BodyReference.hpp"
#include "Tandry/Console/ConsoleCoding.hpp"
#include "Tandry/Console/TDNetworkCategory.hpp"
#include "Tandry/Text/Base64.hpp"
#include "Tandry/Text/SHA256.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>

namespace Tandry {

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
  EXPECT_FALSE(storedBody(std::nullopt, limits));
  auto empty = storedBody(std::string(), limits);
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
    auto stored = storedBody(body, limits);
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
  auto longer = storedBody(std::string(5242890, 'z'), limits);
  auto shorter = storedBody(std::string(5242885, 'z'), limits);
  EXPECT_EQ(longer->blob->key, shorter->blob->key);
  EXPECT_NE(longer->reference.size, shorter->reference.size);
  EXPECT_EQ(hexString(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ConsoleRecords, StatesSizesHostsPathsAndFileNames) {
  using State = TDNetworkState;
  struct Case {
    std::optional<std::int64_t> status;
    bool error;
    State state;
  } states[] = {{200, true, State::failure}, {std::nullopt, false, State::pending}, {std::nullopt, true, State::failure},
                {99, false, State::failure}, {100, false, State::success},         {399, false, State::success},
                {400, false, State::failure}, {-1, false, State::failure}};
  for (const auto& c : states) EXPECT_EQ(TDNetworkRecord::stateFor(c.status, c.error), c.state) << c.status.value_or(0);

  TDNetworkRecord record;
  struct Address {
    std::string url, pathAndQuery;
    std::optional<std::string> host;
  } addresses[] = {{"https://h.example", "/", "h.example"},
                   {"https://h.example/a%20b?", "/a b", "h.example"},
                   {"https://h.example/p?q=%2F1", "/p?q=/1", "h.example"},
                   {"not a url", "not a url", std::nullopt},
                   {"/relative", "/relative", std::nullopt}};
  for (const auto& a : addresses) {
    record.url = a.url;
    EXPECT_EQ(record.pathAndQuery(), a.pathAndQuery) << a.url;
    EXPECT_EQ(record.host(), a.host) << a.url;
  }
  EXPECT_EQ(record.requestBodySize(), 0);
  record.responseBody = TDBodyRef{std::string(), std::nullopt, 900, true};
  EXPECT_EQ(record.responseBodySize(), 900);
  EXPECT_FALSE(record.responseBody->isEmpty());

  TDLogEntry entry;
  for (auto [file, name] : {std::pair{"", ""}, {"a/b/c.cpp", "c.cpp"}, {"a/b/", "b"}, {"///", "///"}, {"c.cpp", "c.cpp"}}) {
    entry.file = file;
    EXPECT_EQ(entry.fileName(), name) << file;
  }
  EXPECT_TRUE(std::ranges::is_sorted(allLogLevels()));
  EXPECT_EQ(logLevel(7), std::nullopt);
  EXPECT_EQ(description(TDLogLevel::notice), "notice");
  EXPECT_EQ(networkTaskKind(4), TDNetworkTaskKind::custom);
  EXPECT_EQ(networkState(3), std::nullopt);
}

TEST(ConsoleRecords, MetricsTextsAndSums) {
  EXPECT_EQ(tlsVersionText(0x0304), "TLS 1.3");
  EXPECT_EQ(tlsVersionText(0x0303), "TLS 1.2");
  EXPECT_EQ(tlsVersionText(0xFEFD), "DTLS 1.2");
  EXPECT_EQ(tlsVersionText(0x0300), "TLS (768)");
  EXPECT_EQ(tlsCipherSuiteText(0x1301), "0x1301");
  EXPECT_EQ(tlsCipherSuiteText(0x009C), "0x9C");
  EXPECT_EQ(tlsCipherSuiteText(0x000A), "0xA");
  EXPECT_EQ(fetchKind(4), std::nullopt);
  EXPECT_EQ(title(TDFetchKind::unknown), "Unknown Fetch Type");

  TDNetworkMetrics metrics{Date{10}, Date{9}, 0, {}};
  EXPECT_EQ(metrics.duration(), 0);
  EXPECT_EQ(metrics.totalTransferSize(), TDTransferSize{});
  metrics.taskEnd = Date{12.5};
  EXPECT_EQ(metrics.duration(), 2.5);
  TDTransaction a, b;
  a.transferSize.requestHeaderBytesSent = 100;
  a.transferSize.requestBodyBytesSent = 2000;
  a.transferSize.requestBodyBytesBeforeEncoding = 5000;
  b.transferSize.responseBodyBytesReceived = 7;
  EXPECT_EQ(a.transferSize.totalBytesSent(), 2100);
  metrics.transactions = {a, b};
  EXPECT_EQ(metrics.totalTransferSize().totalBytesSent(), 2100);
  EXPECT_EQ(metrics.totalTransferSize().totalBytesReceived(), 7);
  auto swapped = metrics;
  std::swap(swapped.transactions[0], swapped.transactions[1]);
  EXPECT_NE(swapped, metrics);
}

TEST(ConsoleRecords, EveryRecordIsWrittenAndReadBack) {
  TDTransaction transaction;
  transaction.url = "https://h.example/x";
  transaction.statusCode = 200;
  transaction.fetchKind = TDFetchKind::networkLoad;
  transaction.timing.fetchStart = Date{1700000000.25};
  transaction.transferSize.responseBodyBytesReceived = 12;
  transaction.isReusedConnection = true;
  transaction.remotePort = 443;
  transaction.tlsVersion = "TLS 1.3";
  TDNetworkRecord record{UUID::random(), Date{1700000000.5}, "tandry", TDNetworkTaskKind::upload,
                         TDNetworkCategory::auth, "POST", "https://h.example/auth/x?a=1",
                         {{"Accept", "a/b"}}, TDBodyRef::empty(), std::nullopt, 201, {{"x", "y"}},
                         TDBodyRef{std::nullopt, std::string(64, 'a'), 40000, false}, std::nullopt, std::nullopt,
                         std::nullopt, 0.25, TDNetworkMetrics{Date{1}, Date{2}, 1, {transaction}}, "req-1",
                         TDNetworkState::success};
  auto line = ConsoleCoding::encoded(record);
  ASSERT_TRUE(line);
  EXPECT_NE(line->find(R"("url":"https:\/\/h.example\/auth\/x?a=1")"), std::string::npos) << *line;
  EXPECT_NE(line->find(R"("inline":"")"), std::string::npos);
  EXPECT_NE(line->find(R"("createdAt":1700000000500)"), std::string::npos);
  EXPECT_EQ(line->find("errorDomain"), std::string::npos);
  EXPECT_EQ(line->find("null"), std::string::npos);
  EXPECT_EQ(ConsoleCoding::networkRecord(*line), record);

  TDLogEntry entry{UUID::random(), Date{5}, TDLogLevel::warning, "tandry.auth", "hi \"there\"\n", {{"k", "v"}},
                   "/a/b.cpp", "f", 12};
  auto stored = ConsoleStoredRecord::of(entry);
  auto storedLine = ConsoleCoding::encoded(stored);
  ASSERT_TRUE(storedLine);
  EXPECT_EQ(storedLine->find("network"), std::string::npos);
  EXPECT_EQ(ConsoleCoding::storedRecord(*storedLine), stored);

  auto session = ConsoleSession::current("0.20.0", std::nullopt, "42");
  EXPECT_EQ(session.displayName(), "build 42");
  EXPECT_EQ(ConsoleCoding::session(*ConsoleCoding::encoded(session)), session);
  EXPECT_FALSE(ConsoleSession::osVersionText().empty());
  EXPECT_FALSE(ConsoleSession::deviceModelText().empty());
  EXPECT_EQ((ConsoleSession{session.id, {}, "1.2", "34", "", "", ""}.displayName()), "1.2 (34)");
  EXPECT_EQ((ConsoleSession{session.id, {}, "1.2", std::nullopt, "", "", ""}.displayName()), "1.2");
  EXPECT_EQ((ConsoleSession{}.displayName()), "Session");

  // Dates in whole milliseconds, as a session starts, read back as the same date.
  std::mt19937_64 random(1970);
  for (int i = 0; i < 5000; ++i) {
    TDLogEntry dated = entry;
    dated.createdAt = Date{static_cast<double>(std::uniform_int_distribution<std::int64_t>(0, 4'000'000'000'000)(random)) / 1000.0};
    auto read = ConsoleCoding::logEntry(*ConsoleCoding::encoded(dated));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->createdAt.secondsSince1970, dated.createdAt.secondsSince1970) << i;
  }
  auto started = ConsoleSession::current("0.20.0").startedAt.secondsSince1970 * 1000.0;
  EXPECT_EQ(started, std::round(started));
  // A date is written as the shortest form of its milliseconds: digits, or the scientific form
  // where that is shorter ("1.7e+12", "1e+05"), fractions and the largest whole numbers included.
  auto shortest = [](double value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
  };
  for (double milliseconds : {1700000000000.0, 1700000001000.0, 100000.0, 10000.0, 99999.0, 120000.0, 1.0, 10.0, 1000.0,
                              -100000.0, -1700000000000.0, -5.0, 0.0, -0.0, 123.5, 1e15, 1.5e15, 9007199254740991.0,
                              9007199254740992.0, 9007199254740994.0, 1e300, 4999999999999.0, 1234567800000.0}) {
    TDLogEntry dated = entry;
    dated.createdAt = Date{milliseconds / 1000.0};
    EXPECT_NE(ConsoleCoding::encoded(dated)->find("\"createdAt\":" + shortest(dated.createdAt.secondsSince1970 * 1000.0) + ","),
              std::string::npos)
        << milliseconds;
  }
  for (int i = 0; i < 5000; ++i) {
    const auto digits = std::uniform_int_distribution<std::int64_t>(1, 9'007'199'254'740)(random);
    auto milliseconds = static_cast<double>(digits);
    for (int zeros = std::uniform_int_distribution<int>(0, 15)(random); zeros > 0 && milliseconds * 10 < 0x1p53; --zeros)
      milliseconds *= 10;
    TDLogEntry dated = entry;
    dated.createdAt = Date{milliseconds / 1000.0};
    ASSERT_NE(ConsoleCoding::encoded(dated)->find("\"createdAt\":" + shortest(dated.createdAt.secondsSince1970 * 1000.0) + ","),
              std::string::npos)
        << milliseconds;
  }
  // Identifiers in upper case.
  TDLogEntry identified = entry;
  identified.id = *UUID::parse("6f9619ff-8b86-d011-b42d-00c04fc964ff");
  EXPECT_NE(ConsoleCoding::encoded(identified)->find(R"("id":"6F9619FF-8B86-D011-B42D-00C04FC964FF")"), std::string::npos);

  // Numbers that are not finite cannot be written.
  record.duration = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(ConsoleCoding::encoded(record));
}

// Texts and bytes of every length around the writer's sixteen-byte steps, dense with what needs an
// escape: each is written as nlohmann writes it with "/" as "\/", and inline bytes as standard
// Base64 the same way.
TEST(ConsoleRecords, TextsAndBytesAreWrittenInTheStoresForm) {
  auto expected = [](const std::string& text) {
    std::string out;
    for (char c : nlohmann::json(text).dump()) {
      if (c == '/') out += '\\';
      out += c;
    }
    return out;
  };
  const std::vector<std::string> pieces = {"a", "abcdefgh", "/", "\"", "\\", "\n", "\t", "\x01", "\x1f", " ",
                                           "~", "\x7f", "\xC3\xA9", "\xE2\x82\xAC", "https://h.example/x?y=1"};
  std::mt19937 random(122);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    auto count = std::uniform_int_distribution<int>(0, 24)(random);
    for (int i = 0; i < count; ++i) text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    TDLogEntry entry{UUID::random(), Date{5}, TDLogLevel::info, text, text, {{text, text}}, "", "", 0};
    auto line = ConsoleCoding::encoded(entry);
    ASSERT_TRUE(line);
    auto form = expected(text);
    EXPECT_NE(line->find("\"label\":" + form + ",\"message\":" + form + ",\"metadata\":{" + form + ":" + form + "}"),
              std::string::npos)
        << *line;
    EXPECT_EQ(ConsoleCoding::logEntry(*line), entry);

    std::string bytes;
    for (int i = std::uniform_int_distribution<int>(0, 70)(random); i > 0; --i)
      bytes += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    TDBodyRef body{bytes, std::nullopt, static_cast<std::int64_t>(bytes.size()), false};
    EXPECT_EQ(ConsoleCoding::encoded(body), "{\"inline\":" + expected(base64Encoded(bytes)) + ",\"size\":" +
                                                std::to_string(bytes.size()) + ",\"truncated\":false}");
  }
  // Every length up to past two steps, with one byte that ends a run at each place in it: the
  // bytes of a text's last step are read in pieces, so each must land where it belongs.
  for (std::size_t length = 1; length <= 34; ++length)
    for (std::size_t at = 0; at < length; ++at)
      for (std::string_view odd : {"\"", "/", "\x01", "\xC3\xA9"}) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
        text.replace(at, 1, odd);
        TDLogEntry entry{UUID::random(), Date{5}, TDLogLevel::info, text, "", {}, "", "", 0};
        EXPECT_NE(ConsoleCoding::encoded(entry)->find("\"label\":" + expected(text) + ","), std::string::npos)
            << length << " " << at;
      }
  // Bytes whose Base64 is all slashes, in a step of twelve and in the rest.
  TDBodyRef slashes{std::string(40, '\xFF'), std::nullopt, 40, false};
  EXPECT_EQ(ConsoleCoding::encoded(slashes), "{\"inline\":" + expected(base64Encoded(*slashes.inlineBytes)) +
                                                 ",\"size\":40,\"truncated\":false}");
  // What a string's storage still holds past its end (bytes that would need escapes) is not
  // written, whether the storage is in the string or on the heap.
  for (std::size_t room : {15, 40})
    for (std::string_view kept : {"abc", "a/b"}) {
      std::string shortened(room, '"');
      shortened.resize(3);
      shortened.replace(0, 3, kept);
      TDLogEntry entry{UUID::random(), Date{5}, TDLogLevel::info, shortened, "", {}, "", "", 0};
      EXPECT_NE(ConsoleCoding::encoded(entry)->find("\"label\":" + expected(shortened) + ","), std::string::npos)
          << room << " " << kept;
    }
  // Text that is not UTF-8 is written with replacement characters, as it reads back.
  TDLogEntry broken{UUID::random(), Date{5}, TDLogLevel::info, "a\xFF" "b", "m", {}, "", "", 0};
  EXPECT_NE(ConsoleCoding::encoded(broken)->find("\"label\":\"a\xEF\xBF\xBD" "b\""), std::string::npos);
  // A record that cannot be written leaves the buffer it was to be added to as it was.
  TDNetworkRecord endless;
  endless.duration = std::numeric_limits<double>::quiet_NaN();
  std::string buffer = "kept\n";
  EXPECT_FALSE(ConsoleCoding::appendEncoded(buffer, ConsoleStoredRecord::of(endless)));
  EXPECT_EQ(buffer, "kept\n");
  auto stored = ConsoleStoredRecord::of(broken);
  EXPECT_TRUE(ConsoleCoding::appendEncoded(buffer, stored));
  EXPECT_EQ(std::string_view(buffer).substr(5), *ConsoleCoding::encoded(stored));
}

TEST(ConsoleRecords, DocumentsThatDoNotReadAsTheirRecord) {
  const std::string id = "\"id\":\"6F9619FF-8B86-D011-B42D-00C04FC964FF\"";
  const std::string entry = "{" + id + R"(,"createdAt":1,"level":2,"label":"l","message":"m","metadata":{},"file":"","function":"","line":0,"extra":true})";
  EXPECT_TRUE(ConsoleCoding::logEntry(entry));
  for (auto broken : {std::string("{" + id + R"(,"createdAt":1,"level":7,"label":"l","message":"m","metadata":{},"file":"","function":"","line":0})"),
                      std::string("{" + id + R"(,"createdAt":1,"level":2,"label":"l","message":"m","metadata":{},"file":"","function":""})"),
                      std::string(R"({"id":"not-a-uuid","createdAt":1,"level":2,"label":"l","message":"m","metadata":{},"file":"","function":"","line":0})"),
                      std::string("{" + id + R"(,"createdAt":"1","level":2,"label":"l","message":"m","metadata":{},"file":"","function":"","line":0})")})
    EXPECT_FALSE(ConsoleCoding::logEntry(broken)) << broken;

  const std::string network = "{" + id + R"(,"createdAt":1,"label":"app","kind":0,"category":"app","method":"GET","url":"u","requestHeaders":{},"responseHeaders":{},"duration":0,"state":0,"statusCode":null})";
  auto read = ConsoleCoding::networkRecord(network);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->statusCode, std::nullopt);
  auto withoutState = network;
  withoutState.replace(withoutState.find(R"(,"state":0)"), 10, "");
  EXPECT_FALSE(ConsoleCoding::networkRecord(withoutState));
  auto badBase64 = network;
  badBase64.insert(badBase64.size() - 1, R"(,"requestBody":{"inline":"@@@","size":1,"truncated":false})");
  EXPECT_FALSE(ConsoleCoding::networkRecord(badBase64));
  auto badCategory = network;
  badCategory.replace(badCategory.find(R"("app","method")"), 5, R"("App")");
  EXPECT_FALSE(ConsoleCoding::networkRecord(badCategory));
  EXPECT_FALSE(ConsoleCoding::networkMetrics(R"({"taskStart":1,"taskEnd":2,"redirectCount":0,"transactions":[{"timing":{},"transferSize":{}}]})"));

  auto bare = ConsoleCoding::storedRecord(R"({"schemaVersion":7})");
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->message || bare->network);
  EXPECT_FALSE(ConsoleCoding::storedRecord(R"({"message":null})"));
  EXPECT_TRUE(ConsoleCoding::bodyRef(R"({"size":0,"truncated":false})"));
  EXPECT_FALSE(ConsoleCoding::session(R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","startedAt":1,"deviceModel":"x","sdkVersion":"1"})"));
}

// A document is the whole text: after its value only blanks, and a NUL byte is no end of it.
TEST(ConsoleRecords, NothingButBlanksMayFollowADocument) {
  using namespace std::string_literals;
  const std::string body = R"({"size":0,"truncated":false})";
  const struct {
    std::string tail;
    bool reads;
  } cases[] = {{"", true},  {" \n\t", true}, {"\0{garbage"s, false}, {"\0"s, false},
               {" \0 "s, false}, {"{garbage", false}, {"[]", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(ConsoleCoding::manifest("[]" + c.tail).has_value(), c.reads) << testing::PrintToString(c.tail);
    EXPECT_EQ(ConsoleCoding::bodyRef(body + c.tail).has_value(), c.reads) << testing::PrintToString(c.tail);
  }
}

}  // namespace Tandry
