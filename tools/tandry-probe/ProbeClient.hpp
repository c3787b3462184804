#pragma once

#include "Tandry/Client/TandryClient.hpp"

#include <expected>
#include <memory>
#include <optional>
#include <string>

// A client from a client document as the probe makes it: the session in memory, secure items in
// memory (a probe keeps nothing in the user's keyring), the sign-in state on `main`, and the
// certificate authority of a test backend when one is given. When it cannot be made, what went
// wrong is printed and the exit status given.
std::expected<std::shared_ptr<Tandry::TandryClient>, int> probeClient(
    const std::string& document, const std::optional<std::string>& caFile, Tandry::Runtime::Executor main,
    const std::optional<Tandry::ConsentOptions>& consent = std::nullopt);

// Consent options as the probe takes them: {"start": {KEY: "granted" | "denied"}, "textVersion":
// TEXT, "customKeys": [TEXT]}; none when the text is not that.
std::optional<Tandry::ConsentOptions> consentOptions(const std::string& text);
