/*
 * Reads a server's proof-of-work challenge from an error body and searches for a nonce that solves
 * it. A nonce solves it when the SHA-256 of the prefix followed by the nonce in decimal starts
 * with enough zero bits. The search counts up from 0 and ends with the two headers for the retry,
 * or with an error once the attempts or the time run out.
 */
#include "Tandry/Proof/ProofOfWork.hpp"

#include "Tandry/Text/Texts.hpp"

// The low-level SHA-256 interface keeps the state in a plain structure, so the prefix is hashed once
// and its state copied for every nonce; the EVP interface allocates on every copy.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>

namespace Tandry::ProofOfWork {

namespace {

TandryError unsolved(std::string message) {
  return TandryError{"pow", 403, "pow_unsolved", std::move(message), std::nullopt, std::nullopt, std::nullopt};
}

// The challenge is taken by value because the coroutine uses it after suspending; the clock is
// only referenced and must outlive the task.
Runtime::Task<std::expected<std::map<std::string, std::string>, TandryError>> search(Challenge challenge, double budget,
                                                                                     const Runtime::Clock& clock) {
  if (challenge.difficulty > ceiling)
    co_return std::unexpected(unsolved(std::string(Texts::powAboveCeiling) + std::to_string(challenge.difficulty) +
                                       std::string(Texts::powIsAbove) + std::to_string(ceiling)));
  const auto difficulty = static_cast<int>(challenge.difficulty);
  // One nonce in 2^difficulty passes on average, so this allows eight times the expected work:
  // difficulty 16 gives 524288 attempts.
  const std::uint64_t limit = std::uint64_t{8} << difficulty;
  const double deadline = clock.wallNow().secondsSince1970 + budget;
  // OpenSSL 3 deprecates these calls; EVP copies a context through its provider, an allocation
  // for each nonce where this copies a struct.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  SHA256_CTX prefixed;
  SHA256_Init(&prefixed);
  SHA256_Update(&prefixed, challenge.prefix.data(), challenge.prefix.size());
  std::array<unsigned char, 32> digest;
  char text[24];
  for (std::uint64_t nonce = 0;;) {
    // Writes no terminating zero, so the length comes from end. The largest 64-bit nonce has 20
    // digits and fits.
    auto [end, error] = std::to_chars(text, text + sizeof text, nonce);
    // SHA256_Final alters its context, so each nonce works on a fresh copy of the hashed prefix.
    SHA256_CTX context = prefixed;
    SHA256_Update(&context, text, static_cast<std::size_t>(end - text));
    SHA256_Final(digest.data(), &context);
    if (leadingZeroBits(digest) >= difficulty) {
      co_return std::map<std::string, std::string>{{"X-PoW-Challenge-ID", challenge.id},
                                                   {"X-PoW-Nonce", std::string(text, end)}};
    }
    // Nonces 0 to limit - 1 are tried, which makes exactly limit attempts.
    if (nonce + 1 == limit)
      co_return std::unexpected(unsolved(std::string(Texts::powNoNonce) + std::to_string(difficulty) +
                                         std::string(Texts::powWithin) + std::to_string(limit) +
                                         std::string(Texts::powAttempts)));
    ++nonce;
    // The thread is given up and the time checked only once per checkEvery nonces, so a search can
    // overrun its budget by one such batch.
    if (nonce % checkEvery == 0) {
      co_await Runtime::yield();
      if (clock.wallNow().secondsSince1970 > deadline)
        co_return std::unexpected(unsolved(std::string(Texts::powGaveUp) + std::to_string(difficulty) +
                                           std::string(Texts::powAfter) + std::to_string(nonce) +
                                           std::string(Texts::powAttempts)));
    }
  }
}
#pragma GCC diagnostic pop

}  // namespace

// An empty result means the body is no usable challenge: the error must be exactly "pow_required",
// and id, prefix and difficulty must be present with the right types. A difficulty of 16 passes;
// 16.5 and -1 do not.
std::optional<Challenge> challenge(const std::optional<JSONValue>& body) {
  if (!body) return std::nullopt;
  const auto* error = body->member("error");
  if (!error || !error->stringValue() || *error->stringValue() != "pow_required") return std::nullopt;
  const auto* found = body->member("challenge");
  if (!found || !found->objectValue()) return std::nullopt;
  const auto* id = found->member("id");
  const auto* prefix = found->member("prefix");
  const auto* difficulty = found->member("difficulty");
  if (!id || !id->stringValue() || !prefix || !prefix->stringValue() || !difficulty || !difficulty->numberValue())
    return std::nullopt;
  double value = *difficulty->numberValue();
  // Whole, not negative and below 2^63 (exact as a double), so the conversion is in range.
  if (!std::isfinite(value) || std::trunc(value) != value || value < 0 || value >= 0x1p63) return std::nullopt;
  return Challenge{*id->stringValue(), *prefix->stringValue(), static_cast<std::int64_t>(value)};
}

Runtime::Task<std::expected<std::map<std::string, std::string>, TandryError>> solve(Challenge challenge,
                                                                                    double budgetSeconds,
                                                                                    const Runtime::Clock& clock) {
  return Runtime::asCancelled(search(std::move(challenge), budgetSeconds, clock));
}

int leadingZeroBits(std::span<const unsigned char, 32> digest) {
  int bits = 0;
  for (unsigned char byte : digest) {
    // The first byte that is not zero ends the count: 00 1F gives 8 + 3 = 11. A digest of zeros
    // alone gives 256.
    if (byte != 0) return bits + std::countl_zero(byte);
    bits += 8;
  }
  return bits;
}

}  // namespace Tandry::ProofOfWork
