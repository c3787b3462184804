/*
 * Builds a configuration from a client document, with consent options if given, and prints its
 * fields one to a line without making a client. The consent text is checked before the file is
 * opened. A document that makes no configuration has its reason printed to standard output with
 * status 1, as that answer is what the command is asked for.
 */
#include "Command.hpp"
#include "ProbeClient.hpp"

#include "Tandry/Configuration/TandryConfiguration.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>


int configCommand(const Arguments& arguments) {
  std::optional<Tandry::ConsentOptions> consent;
  // The option is taken only after the file: "--consent JSON FILE" also has three words, but falls
  // to the branch below and gets the usage text.
  if (arguments.size() == 3 && arguments[1] == "--consent") {
    consent = consentOptions(arguments[2]);
    if (!consent) {
      std::fprintf(stderr, "tandry-probe: %s is not consent options\n", arguments[2].c_str());
      return 2;
    }
  } else if (arguments.size() != 1) {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  std::ifstream file(arguments[0], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "tandry-probe: %s cannot be opened\n", arguments[0].c_str());
    return 1;
  }
  std::ostringstream bytes;
  bytes << file.rdbuf();
  auto configuration = Tandry::TandryConfiguration::fromClientDocument(bytes.str(), consent);
  if (!configuration) {
    std::printf("%s\n", configuration.error().description().c_str());
    return 1;
  }
  const auto& made = *configuration;
  // The pointer returned leads into the string it was given, so it holds only while the
  // configuration lives; the calls below pass its own members, not temporaries.
  auto optional = [](const std::optional<std::string>& text) { return text ? text->c_str() : "(none)"; };
  std::printf("url: %s\n", made.url.absoluteString().c_str());
  std::printf("publishableKey: %s\n", made.publishableKey.c_str());
  std::printf("keychainGroup: %s\n", optional(made.keychainGroup));
  // Printed as "environment: NAME (REF, SLUG, production)", without the last part when the flag is
  // off, and left out when there is no environment.
  if (made.environmentInfo)
    std::printf("environment: %s (%s, %s%s)\n", made.environmentInfo->name.c_str(), made.environmentInfo->ref.c_str(),
                made.environmentInfo->slug.c_str(), made.environmentInfo->production ? ", production" : "");
  for (const auto& backend : made.backends)
    std::printf("backend %s: %s\n", backend.machine.c_str(), backend.url.absoluteString().c_str());
  std::printf("passkeyRelyingParty: %s\n", optional(made.passkeyRelyingParty));
  std::printf("appBundle: %s\n", optional(made.appBundle));
  std::printf("appID: %s\n", optional(made.appID));
  std::printf("appIDPrefix: %s\n", optional(made.appIDPrefix));
  std::printf("appSlug: %s\n", optional(made.appSlug));
  return 0;
}
