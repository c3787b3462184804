/*
 * Checks a signed list of encryption keys and turns it into a KeyList. The signature is verified
 * over the decoded payload before that payload is parsed, so no JSON from an unsigned list is
 * read. After that the version, project, issue time, keys and nonce must fit, and failures come
 * back as unverified errors.
 */
#include "Tandro/Texts.hpp"
#include "Tandro/Transit/Cipher.hpp"
#include "Tandro/Transit/SignedKeyList.hpp"
#include "Tandro/Transit/Transit.hpp"

#include <cstdlib>

namespace Tandro::Transit {
namespace {

std::unexpected<TransitError> unverified(std::string_view message) {
  return std::unexpected(TransitError{TransitError::Code::unverified, std::string(message)});
}

// Compares the value and not its spelling, so 1 and 1.0 both pass. The end check refuses text with
// anything left after the number.
bool isOne(const WireJSON* value) {
  if (!value || !value->numberValue()) return false;
  const std::string& text = value->numberValue()->text;
  char* end = nullptr;
  double number = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && number == 1.0;
}

}  // namespace

// The key must decode to exactly 32 bytes, the size of an X25519 public key; a wrong size gets its
// own message, apart from malformed fields.
std::expected<PublicKey, TransitError> PublicKey::read(const WireJSON& item) {
  auto kid = item.member("kid");
  auto key = item.member("key");
  if (!kid || !key || !kid->stringValue() || !key->stringValue() || !isKeyID(*kid->stringValue()))
    return unverified(Texts::keyMalformed);
  auto raw = decodeBase64URL(*key->stringValue());
  if (!raw) return unverified(Texts::keyMalformed);
  if (raw->size() != 32) return unverified(Texts::keyNotX25519);
  return PublicKey{*kid->stringValue(), *raw};
}

std::expected<KeyList, TransitError> SignedKeyList::verify(const std::string& projectID, const std::string& signingKey,
                                                           const std::string& nonce) const {
  auto payloadBytes = decodeBase64URL(payload);
  auto signerBytes = decodeBase64URL(signingKey);
  // An unusable signing key is sorted out here, so that the later listNotSigned error means the
  // signature itself did not check.
  if (!payloadBytes || !signerBytes || !Cipher::isEd25519Key(*signerBytes)) return unverified(Texts::listDoesNotVerify);
  auto signatureBytes = decodeBase64URL(signature);
  if (!signatureBytes) return unverified(Texts::listDoesNotVerify);
  if (!Cipher::ed25519Verify(*signerBytes, *payloadBytes, *signatureBytes)) return unverified(Texts::listNotSigned);
  auto document = WireJSON::read(*payloadBytes);
  if (!document) return unverified(Texts::listNoJSON);

  auto version = document->member("v");
  if (!isOne(version)) return unverified(Texts::listNotThisProjects);
  auto project = document->member("project");
  if (!project || !project->stringValue() || *project->stringValue() != projectID)
    return unverified(Texts::listNotThisProjects);
  auto issued = document->member("issued_at");
  if (!issued || !issued->stringValue()) return unverified(Texts::listNotThisProjects);
  auto keys = document->member("keys");
  if (!keys || !keys->arrayValue() || keys->arrayValue()->empty()) return unverified(Texts::listNotThisProjects);
  auto sent = document->member("nonce");
  // The nonce must equal the one the caller passed in, so a correctly signed list made for another
  // nonce is refused.
  if (!sent || !sent->stringValue() || *sent->stringValue() != nonce) return unverified(Texts::listNonce);

  KeyList list{*project->stringValue(), *issued->stringValue(), {}};
  // One unreadable key fails the whole list; entries are not skipped, and the caller never gets a
  // partial list.
  for (const auto& item : *keys->arrayValue()) {
    auto key = PublicKey::read(item);
    if (!key) return std::unexpected(key.error());
    list.keys.push_back(std::move(*key));
  }
  return list;
}

}  // namespace Tandro::Transit
