/*
 * Checks the cryptography behind encrypted fields: public-key sealing, base64url, sealing and
 * opening single JSON values, the header that carries a request's key, and the signed list that
 * holds a project's keys. A listed key is what a request key is sealed to, and the 32-byte key
 * this yields has the size that seal and open are given here. Outside the fixed vector, sealed
 * text differs from run to run, so those tests compare lengths, prefixes, round trips and error
 * messages.
 */
#include "Tandro/Transit/HPKE.hpp"
#include "Tandro/Transit/RequestKey.hpp"
#include "Tandro/Transit/SignedKeyList.hpp"
#include "Tandro/Transit/Transit.hpp"
#include "support/TestKeys.hpp"

#include <gtest/gtest.h>

namespace Tandro {
namespace {

using Testing::fromHex;
using Testing::KeyPair;
using Testing::toHex;

// The last argument fixes the ephemeral private key, which makes the output repeatable.
// Intermediate values are compared as well, so a failure shows which step of the derivation
// differs.
TEST(HPKE, PublishedBaseModeVector) {
  // RFC 9180, A.1.1: DHKEM(X25519, HKDF-SHA256), HKDF-SHA256, AES-128-GCM, base mode, sequence 0.
  auto sealed = HPKE::sealBase(fromHex("3948cfe0ad1ddb695d780e59077195da6c56506b027329794ab02bca80815c4d"),
                               fromHex("4f6465206f6e2061204772656369616e2055726e"), fromHex("436f756e742d30"),
                               fromHex("4265617574792069732074727574682c20747275746820626561757479"),
                               fromHex("52c4a758a802cd8b936eceea314432798d5baf2d7e9235dc084ab1b9cfa2f736"));
  ASSERT_TRUE(sealed) << sealed.error();
  EXPECT_EQ(toHex(sealed->enc), "37fda3567bdbd628e88668c3c8d7e97d1d1253b6d4ea6d44c150f741f1bf4431");
  EXPECT_EQ(toHex(sealed->sharedSecret), "fe03340bc6000a724932d44832fc8a166231d80bebd7d1fd33b4ef0edd3985f2");
  // One mode byte, 00 for base mode, followed by two 32-byte hashes.
  EXPECT_EQ(toHex(sealed->keyScheduleContext),
            "00725611c9d98c07c03f60095cd32d400d8347d45ed67097bbad50fc56da742d07cb6cffde367bb0565ba28bb02c90744a20f5ef3"
            "7f30523526106f637abb05449");
  EXPECT_EQ(toHex(sealed->secret), "12f3ad7590bcfa91638c9421e7f5cd6d140d61be331bb8169a475d539d382bca");
  EXPECT_EQ(toHex(sealed->key), "4531685d41d65f03dc48f6b8302c05b0");
  EXPECT_EQ(toHex(sealed->baseNonce), "56d890e5accaaf011cff4b7d");
  // 29 bytes of plaintext give 45 of ciphertext, because the 16-byte GCM tag is appended.
  EXPECT_EQ(toHex(sealed->ciphertext),
            "f938558b5d72f1a23810b4be2ab4f84331acc02fc97babc53a52ae8218a355a96d8770ac83d07bea87e13c512a");
  EXPECT_FALSE(HPKE::sealBase(std::string(31, 'x'), "", "", "x"));
}

TEST(Base64URL, DecodingRules) {
  struct Case {
    const char* text;
    std::optional<std::string> bytes;
  };
  // Padding is optional at the end and refused in the middle. A lone Q holds 6 bits, too few for a
  // byte. The characters of _-8 have the values 63, 62 and 60, which join to 11111111 11101111
  // with two zero bits left over.
  for (const auto& [text, bytes] :
       {Case{"", ""}, Case{"==", ""}, Case{"QQ", "A"}, Case{"QQ==", "A"}, Case{"Q", std::nullopt},
        Case{"Q=Q", std::nullopt}, Case{"a+b/", std::nullopt}, Case{"_-8", "\xff\xef"}, Case{"QUJD", "ABC"}}) {
    auto decoded = Transit::decodeBase64URL(text);
    EXPECT_EQ(decoded.has_value(), bytes.has_value()) << text;
    if (decoded && bytes) {
      EXPECT_EQ(*decoded, *bytes) << text;
    }
    if (!decoded) {
      EXPECT_EQ(decoded.error().message, "not base64url");
    }
  }
  EXPECT_EQ(Transit::encodeBase64URL("\xff\xef"), "_-8");
}

TEST(SealedValues, SealAndOpen) {
  const std::string key = Transit::randomBytes(32);
  auto one = Transit::seal(key, "/body/n", *WireJSON::read("1"));
  ASSERT_TRUE(one);
  EXPECT_TRUE(one->starts_with("tdt1."));
  // The prefix takes 5 characters. The other 39 decode to 29 bytes: the single byte of JSON text
  // and 28 that sealing adds.
  EXPECT_EQ(one->size(), 5u + 39u);
  EXPECT_EQ(Transit::open(key, "/body/n", *one)->written(), "1");
  auto again = Transit::seal(key, "/body/n", *WireJSON::read("1"));
  // Sealing mixes in fresh randomness, so equal values under one key and pointer do not show as
  // equal text.
  EXPECT_NE(*one, *again);
  EXPECT_EQ(Transit::open(key, "/body/n", *again)->written(), "1");
  auto object = Transit::seal(key, "/body/o", *WireJSON::read(R"({"b":1.50,"a":[null]})"));
  EXPECT_EQ(Transit::open(key, "/body/o", *object)->written(), R"({"b":1.50,"a":[null]})");

  std::string changed = *one;
  // Switching between A and B guarantees a change. The position is well inside the text because
  // the last of the 39 characters has two spare bits, which could differ without changing a byte.
  changed[10] = changed[10] == 'A' ? 'B' : 'A';
  struct Case {
    std::string text;
    std::string pointer;
    std::string key;
    std::string message;
  };
  // A sealed value is tied to its key and its pointer; with either one wrong it fails just as
  // altered text does. Length is checked before decoding: 36 characters are 27 bytes, below the 28
  // that sealing adds, while 37 pass that check and then fail because no whole number of bytes
  // encodes to 37 characters.
  const std::vector<Case> cases{
      {*one, "/body/m", key, "/body/m does not open: changed, moved from another field, or another request's"},
      {*one, "/body/n", Transit::randomBytes(32),
       "/body/n does not open: changed, moved from another field, or another request's"},
      {changed, "/body/n", key, "/body/n does not open: changed, moved from another field, or another request's"},
      {"tdt1.", "/p", key, "/p is too short to be an encrypted field"},
      {"tdt1." + std::string(36, 'A'), "/p", key, "/p is too short to be an encrypted field"},
      {"tdt1." + std::string(37, 'A'), "/p", key, "/p is not an encrypted field"},
      {"tdt2.AAAA", "/p", key, "/p is not an encrypted field"},
  };
  for (const auto& [text, pointer, withKey, message] : cases) {
    auto opened = Transit::open(withKey, pointer, text);
    ASSERT_FALSE(opened) << text;
    EXPECT_EQ(opened.error().code, TransitError::Code::unopenable);
    EXPECT_EQ(opened.error().message, message);
  }
}

TEST(RequestKey, HeaderForm) {
  auto list = KeyPair::listKey();
  auto made = Transit::RequestKey::make("t1", list.publicKey, "info");
  ASSERT_TRUE(made);
  // The key id is part of the header, so this length belongs to an id of two characters.
  EXPECT_EQ(made->header.size(), 113u);
  EXPECT_TRUE(made->header.starts_with("1.t1."));
  EXPECT_EQ(made->key.size(), 32u);
  // An X25519 public key has 32 bytes, so sealing to these five fails, and the message names the
  // key id.
  auto refused = Transit::RequestKey::make("t2", "short", "info");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().message.starts_with("the project's key t2 seals nothing: ")) << refused.error().message;
  // An id is a lowercase t followed by one to six digits, the first of them not zero.
  for (auto kid : {"t1", "t123456", "t9"}) EXPECT_TRUE(Transit::isKeyID(kid)) << kid;
  for (auto kid : {"t0", "t01", "t1234567", "x1", "t", "T1", "t1a"}) EXPECT_FALSE(Transit::isKeyID(kid)) << kid;
}

class KeyListCheck : public ::testing::Test {
 protected:
  const std::string project = "0b0f5a53-1d41-4a8e-9e2c-5b1b9d6c2f10";
  const std::string nonce = "n0nce-n0nce-n0nce-n0nc";
  KeyPair signing = KeyPair::signing();
  std::string listKey = Transit::encodeBase64URL(KeyPair::listKey().publicKey);

  // Signs with the project's key unless another is passed, and names the public key of whichever
  // signed. A list from another signer is thus consistent in itself and is refused only by
  // comparison with the expected key.
  Transit::SignedKeyList list(const std::string& payload, const KeyPair* by = nullptr) const {
    const KeyPair& key = by ? *by : signing;
    return {Transit::encodeBase64URL(payload), Transit::encodeBase64URL(key.sign(payload)), key.publicText()};
  }
  // v and keys are pasted in as raw JSON, so a test can pass 1e0, a quoted string or an empty
  // array.
  std::string payload(const std::string& v, const std::string& keys, const std::string& sentNonce) const {
    return R"({"v":)" + v + R"(,"project":")" + project + R"(","issued_at":"2026-01-01T00:00:00Z","keys":)" + keys +
           R"(,"nonce":")" + sentNonce + R"("})";
  }
  std::string oneKey() const { return R"([{"kid":"t1","key":")" + listKey + R"("}])"; }
};

TEST_F(KeyListCheck, AcceptsTheProjectsList) {
  // The version is compared as a number, unlike WireJSON equality, which goes by the spelling.
  for (auto v : {"1", "1.0", "1e0"}) {
    auto checked = list(payload(v, oneKey(), nonce)).verify(project, signing.publicText(), nonce);
    ASSERT_TRUE(checked) << v << ": " << checked.error().message;
    EXPECT_EQ(checked->keys.size(), 1u);
    EXPECT_EQ(checked->keys[0].kid, "t1");
    EXPECT_EQ(checked->issuedAt, "2026-01-01T00:00:00Z");
  }
}

TEST_F(KeyListCheck, Refusals) {
  KeyPair other = KeyPair::signing();
  const std::string good = payload("1", oneKey(), nonce);
  struct Case {
    const char* name;
    Transit::SignedKeyList signedList;
    std::string signer;
    std::string message;
  };
  auto withSignature = [&](std::string signature) {
    auto made = list(good);
    made.signature = std::move(signature);
    return made;
  };
  // The project, the version and the presence of keys are judged before the nonce: the list with
  // no keys and a wrong nonce is reported for the former. AAAA decodes to three bytes and counts
  // as a wrong signature, whereas ** does not decode at all and gets a different message. The
  // payloads that are malformed are properly signed, so they get past the signature check.
  const std::vector<Case> cases{
      {"another signer", list(good, &other), signing.publicText(),
       "the project's key list is not signed with the project's key"},
      {"short signature", withSignature("AAAA"), signing.publicText(),
       "the project's key list is not signed with the project's key"},
      {"long signature", withSignature(Transit::encodeBase64URL(std::string(200, 'x'))), signing.publicText(),
       "the project's key list is not signed with the project's key"},
      {"signature not base64url", withSignature("**"), signing.publicText(), "the project's key list does not verify"},
      {"signer not base64url", list(good), "!", "the project's key list does not verify"},
      {"no JSON", list("{"), signing.publicText(), "the project's key list is no JSON"},
      {"v 2", list(payload("2", oneKey(), nonce)), signing.publicText(),
       "the key list is not this project's, or holds no key"},
      {"v a string", list(payload(R"("1")", oneKey(), nonce)), signing.publicText(),
       "the key list is not this project's, or holds no key"},
      {"no keys, wrong nonce", list(payload("1", "[]", "other")), signing.publicText(),
       "the key list is not this project's, or holds no key"},
      {"another project", list(R"({"v":1,"project":"x","issued_at":"","keys":[],"nonce":""})"), signing.publicText(),
       "the key list is not this project's, or holds no key"},
      {"not an object", list("[1]"), signing.publicText(), "the key list is not this project's, or holds no key"},
      {"wrong nonce", list(payload("1", oneKey(), "other")), signing.publicText(),
       "the key list was not asked for just now: its nonce is not the one sent"},
      {"bad kid", list(payload("1", R"([{"kid":"t0","key":")" + listKey + R"("}])", nonce)), signing.publicText(),
       "a key of the list is malformed"},
      {"key not base64url", list(payload("1", R"([{"kid":"t1","key":"*"}])", nonce)), signing.publicText(),
       "a key of the list is malformed"},
      {"31-byte key",
       list(payload("1", R"([{"kid":"t1","key":")" + Transit::encodeBase64URL(std::string(31, 'k')) + R"("}])", nonce)),
       signing.publicText(), "a key of the list is not an X25519 public key"},
  };
  for (const auto& [name, signedList, signer, message] : cases) {
    auto checked = signedList.verify(project, signer, nonce);
    ASSERT_FALSE(checked) << name;
    EXPECT_EQ(checked.error().code, TransitError::Code::unverified) << name;
    EXPECT_EQ(checked.error().message, message) << name;
  }
}

}  // namespace
}  // namespace Tandro
