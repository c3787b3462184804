#include "Tandry/HTTP/RetryPolicy.hpp"

#include <algorithm>
#include <cmath>

namespace Tandry {

namespace {

bool isRetryable(const TandryError& error) {
  return error.status == 429 || error.status == 502 || error.status == 503 || error.status == 504 ||
         error.code == "network_error";
}

}  // namespace

std::optional<double> RetryPolicy::delay(const TandryError& error, std::int64_t attempt, double budget,
                                         Runtime::RandomSource& random) {
  if (!isRetryable(error)) return std::nullopt;
  if (error.retryAfter) {
    double asked = *error.retryAfter;
    if (asked > 0 && std::isfinite(asked) && asked <= budget) return asked;
    return std::nullopt;
  }
  double base = 0.5 * std::exp2(static_cast<double>(std::max<std::int64_t>(attempt, 1) - 1));
  // The factor is drawn from the closed range [0.8, 1.2].
  double factor = 0.8 + 0.4 * (static_cast<double>(random.next() >> 11) / static_cast<double>((1ULL << 53) - 1));
  return std::min(budget, base) * factor;
}

}  // namespace Tandry
