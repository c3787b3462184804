/*
 * Checks the proof functions without a signer around them. Keys are minted during the run, and
 * proofs made with them are split into their segments and also handed to an outside checker.
 * Stored forms, target addresses, bound tokens, the key cache and raw signatures are tried with
 * good and bad input. Expected values are taken from the minted key itself, as no fixed key is
 * used.
 */
#include "Tandry/Text/Base64.hpp"
#include "Tandry/Proof/DPoP.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include "support/VerifyProof.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <regex>

using namespace Tandry;
using Tandry::Testing::verified;

namespace {

DPoP::SigningKey newKey() {
  auto minted = DPoP::mintSoftwareKey();
  // The error is read only if the check fails, since the macro evaluates the streamed text only
  // then.
  EXPECT_TRUE(minted) << minted.error();
  return minted->key;
}

// Index 0 is the header and 1 the claims. In "aa.bb.cc" index 1 starts at 3 and ends at the dot at
// 5, giving "bb". For the last segment find returns npos, and the oversized length makes substr
// take the rest.
nlohmann::json part(const std::string& proof, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) start = proof.find('.', start) + 1;
  std::string segment = proof.substr(start, proof.find('.', start) - start);
  // Turns the URL alphabet back into plain Base64. The padding follows: a segment of 6 characters
  // gets two equals signs.
  for (char& c : segment) c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (segment.size() % 4) segment += '=';
  return nlohmann::json::parse(*base64Decoded(segment));
}

}  // namespace

TEST(DPoP, ProofsVerifyWithAnOutsideES256Checker) {
  auto key = newKey();
  // The first case needs its method put in capitals and its query and fragment dropped, the second
  // keeps a port and carries both token and nonce, and the third gives both as empty strings,
  // which must count as not given.
  struct Case {
    std::string method, url, htu;
    std::optional<std::string> token, nonce;
  } cases[] = {
      {"get", "https://api.example.com/auth/v1/token?grant=x#frag", "https://api.example.com/auth/v1/token", {}, {}},
      {"POST", "https://api.example.com:8443/a/b", "https://api.example.com:8443/a/b", "token.value.here", "n-1"},
      {"PUT", "https://api.example.com/x", "https://api.example.com/x", "", ""},
  };
  for (const auto& c : cases) {
    auto proof = DPoP::proof(key, c.method, c.url, c.token, c.nonce, Date{1714554245.9}, "jti-1");
    ASSERT_TRUE(proof) << proof.error();
    auto claims = part(*proof, 1);
    // The time passed in ends in .9, so this shows that the fraction is cut off and not rounded
    // up.
    EXPECT_EQ(claims["iat"], 1714554245);
    EXPECT_EQ(claims.contains("ath"), c.token && !c.token->empty());
    EXPECT_EQ(claims.contains("nonce"), c.nonce && !c.nonce->empty());
    std::string upper = c.method;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    auto verdict = verified(*proof, upper, c.htu, c.token.value_or(""), c.nonce.value_or(""));
    // An empty verdict means that the checker could not run, which is no failure of the proof. The
    // skip leaves the test at once, after the claims of this case have been checked.
    if (verdict.empty()) GTEST_SKIP() << "python3 with cryptography is needed for the outside check";
    EXPECT_EQ(verdict, "ok") << c.url;
  }
}

TEST(DPoP, ProofsOfOneKeyShareTheirJwkAndDifferInJti) {
  auto key = newKey();
  auto one = DPoP::proof(key, "GET", "https://a.example/p", std::nullopt, std::nullopt, Date{100}, "one");
  auto two = DPoP::proof(key, "GET", "https://a.example/p", std::nullopt, std::nullopt, Date{101}, "two");
  ASSERT_TRUE(one && two);
  EXPECT_EQ(part(*one, 0), part(*two, 0));
  EXPECT_NE(part(*one, 1)["jti"], part(*two, 1)["jti"]);
  auto header = part(*one, 0);
  // The JSON library sorts members by name, so the text does not depend on the order in the proof.
  // Comparing all of it also shows that nothing else, such as the private part, is in the header.
  EXPECT_EQ(header.dump(), R"({"alg":"ES256","jwk":{"crv":"P-256","kty":"EC","x":")" + key.x + R"(","y":")" + key.y +
                               R"("},"typ":"dpop+jwt"})");
  // A coordinate has 32 bytes, or 256 bits. At 6 bits a character that takes 43 characters without
  // padding.
  std::regex coordinate("[A-Za-z0-9_-]{43}");
  EXPECT_TRUE(std::regex_match(key.x, coordinate)) << key.x;
  EXPECT_TRUE(std::regex_match(key.y, coordinate)) << key.y;
}

TEST(DPoP, StoredKeysRebuildTheSameKeyAndBadFormsAreRefused) {
  auto minted = DPoP::mintSoftwareKey();
  ASSERT_TRUE(minted);
  // One tag byte and the 32 bytes of the private number. The public coordinates are not stored, so
  // the rebuild has to work them out again.
  ASSERT_EQ(minted->storedForm.size(), 33u);
  EXPECT_EQ(minted->storedForm[0], 0x02);
  auto rebuilt = DPoP::rebuildKey(minted->storedForm);
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(rebuilt->x, minted->key.x);
  EXPECT_EQ(rebuilt->y, minted->key.y);
  auto signature = rebuilt->sign("input");
  ASSERT_TRUE(signature);
  EXPECT_EQ(signature->size(), 64u);

  std::string wrongTag = minted->storedForm;
  wrongTag[0] = 0x03;
  // A P-256 private number must lie between 1 and the group order less one. This form is below
  // that range and the one filled with 0xFF is above it, although tag and length are right in
  // both.
  std::string zero(33, '\0');
  zero[0] = 0x02;
  std::string order = std::string("\x02", 1) + std::string(32, '\xFF');
  for (const auto& form :
       {wrongTag, std::string("\x02", 1), std::string(), zero, order, minted->storedForm.substr(0, 20)})
    EXPECT_EQ(DPoP::rebuildKey(form).error(), DPoP::Failure::malformedStoredKey);
}

// The port stays, and text that is no URL comes back unchanged and not as an error.
TEST(DPoP, TargetUriDropsQueryAndFragment) {
  EXPECT_EQ(DPoP::targetURI("https://h.example/a/b?x=1#f"), "https://h.example/a/b");
  EXPECT_EQ(DPoP::targetURI("https://h.example:444/a"), "https://h.example:444/a");
  EXPECT_EQ(DPoP::targetURI("not a url"), "not a url");
}

TEST(DPoP, BoundTokensCarryACnfMember) {
  // Only the payload varies. The last segment is no real signature, so the answer must come from
  // reading the payload and not from verifying the token.
  auto token = [](const std::string& payload) { return "eyJhbGciOiJFUzI1NiJ9." + base64URLEncoded(payload) + ".c2ln"; };
  // The member only has to be present, so null counts as bound. Payloads that cannot be decoded or
  // are not objects count as unbound. The last two cases fit a split that drops empty segments:
  // "..p" leaves one segment and so no payload, while "x..p" leaves two, and the second is read.
  struct Case {
    std::string token;
    bool bound;
  } cases[] = {
      {token(R"({"sub":"u","cnf":{"jkt":"abc"}})"), true},
      {token(R"({"sub":"u","cnf":null})"), true},
      {token(R"({"sub":"u"})"), false},
      {"onesegment", false},
      {"a.%%%%.c", false},
      {token("[1,2]"), false},
      {".." + base64URLEncoded(R"({"cnf":1})"), false},
      {"x.." + base64URLEncoded(R"({"cnf":1})"), true},
  };
  for (const auto& c : cases) EXPECT_EQ(DPoP::isBound(c.token), c.bound) << c.token;
}

namespace Tandry {
namespace {

TEST(DPoPKeyCache, TwoThreadsAskingOneNameGetOneKeyMadeOnce) {
  std::atomic<int> made = 0;
  auto make = [&]() -> std::expected<DPoP::SigningKey, std::string> {
    ++made;
    // Keeps the first maker busy long enough for the other thread to ask meanwhile. Without the
    // pause the calls could simply follow one another and show nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto minted = DPoP::mintSoftwareKey();
    if (!minted) return std::unexpected(minted.error());
    return minted->key;
  };
  // Each thread writes only its own result, and both are read after the joins.
  std::expected<DPoP::SigningKey, std::string> first, second;
  // The cache lasts as long as the process: a name of each run's own, so that a repeated run makes
  // its key again.
  static int runs = 0;
  const std::string name = "cache-test|two-threads|" + std::to_string(runs++);
  std::thread a([&] { first = DPoP::cachedKey(name, make); });
  std::thread b([&] { second = DPoP::cachedKey(name, make); });
  a.join();
  b.join();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(made.load(), 1);
  EXPECT_EQ(first->x, second->x);
  EXPECT_EQ(first->y, second->y);
  // A failure keeps nothing: the next ask makes the key again.
  auto failed = DPoP::cachedKey("cache-test|failing", [] { return std::expected<DPoP::SigningKey, std::string>(std::unexpected("no key")); });
  EXPECT_EQ(failed.error(), "no key");
}

TEST(DPoPKeyCache, RawSignaturesAre64BytesAndFailuresPassThrough) {
  // r = 1 and s = 2: both start with 31 zero bytes in the raw form.
  auto small = DPoP::rawSignature("x", [](std::string_view) -> std::expected<std::string, std::string> {
    // Eight bytes: a DER sequence of 6 bytes with two one-byte integers. The raw form pads each to
    // 32 bytes on the left, so r ends at byte 31 and s at byte 63.
    return std::string("\x30\x06\x02\x01\x01\x02\x01\x02", 8);
  });
  ASSERT_TRUE(small);
  ASSERT_EQ(small->size(), 64u);
  EXPECT_EQ(small->substr(0, 31), std::string(31, '\0'));
  EXPECT_EQ((*small)[31], '\x01');
  EXPECT_EQ((*small)[63], '\x02');
  auto key = DPoP::mintSoftwareKey();
  ASSERT_TRUE(key);
  // The signature covers a digest of the input, so nothing, one byte and 10000 bytes all give 64
  // bytes.
  for (std::string input : {std::string(), std::string("a"), std::string(10000, 'z')}) {
    auto signature = key->key.sign(input);
    ASSERT_TRUE(signature);
    EXPECT_EQ(signature->size(), 64u);
  }
  auto failing = DPoP::rawSignature("x", [](std::string_view) -> std::expected<std::string, std::string> {
    return std::unexpected("the key is no longer usable");
  });
  // The signing function's own error text must come through unchanged.
  EXPECT_EQ(failing.error(), "the key is no longer usable");
  // Bytes that are not a DER signature become an error too, and not a raw signature of the wrong
  // content.
  auto garbage = DPoP::rawSignature("x", [](std::string_view) -> std::expected<std::string, std::string> { return "junk"; });
  EXPECT_FALSE(garbage);
}

}  // namespace
}  // namespace Tandry
