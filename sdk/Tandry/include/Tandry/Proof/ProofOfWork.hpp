#pragma once

#include "Tandry/Text/JSONValue.hpp"
#include "Tandry/Runtime/Clock.hpp"
#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Call/TandryError.hpp"

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace Tandry::ProofOfWork {

// A challenge of a 403 "pow_required" answer: find a nonce whose SHA-256 hash, taken after the
// prefix, begins with at least `difficulty` zero bits.
struct Challenge {
  std::string id;
  std::string prefix;
  std::int64_t difficulty = 0;

  friend bool operator==(const Challenge&, const Challenge&) = default;
};

// The hardest difficulty the client accepts, whatever the server asks.
inline constexpr std::int64_t ceiling = 24;
// The time budget the HTTP transport gives the solver, in seconds.
inline constexpr double transportBudget = 120.0;
// Cancellation, yielding and the budget are looked at after every so many nonces.
inline constexpr std::uint64_t checkEvery = 4096;

// The challenge of an error body {"error": "pow_required", "challenge": {"id", "prefix",
// "difficulty"}}, or nothing unless the body has exactly that form.
std::optional<Challenge> challenge(const std::optional<JSONValue>& body);

// The headers "X-PoW-Challenge-ID" and "X-PoW-Nonce" of a solution, or "pow_unsolved" (op "pow",
// status 403). Throws Runtime::Cancelled when the task is cancelled.
Runtime::Task<std::expected<std::map<std::string, std::string>, TandryError>> solve(
    Challenge challenge, double budgetSeconds, const Runtime::Clock& clock = *Runtime::systemClock());

// Leading zero bits of a digest, byte by byte from the most significant bit; 256 for all zeros.
int leadingZeroBits(std::span<const unsigned char, 32> digest);

}  // namespace Tandry::ProofOfWork
