// backend-probe: one operation of the generated backend client, run by name, for outside checks.
#include "Corvane/Backend/Environment.hpp"
#include "Corvane/Backend/RouteCatalogue.hpp"
#include "Tandry/Client/TandryClient.hpp"
#include "Tandry/Secure/MemorySecureStore.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Corvane::Backend;

constexpr std::string_view usage =
    "usage: backend-probe [--document FILE] [--ca FILE] OPERATION [PARAMETER...] [JSON]\n"
    "       backend-probe list\n"
    "Runs one operation (\"media.job\", ...) of the backend machine \"backend\" with its path parameters\n"
    "and its request record as JSON (field names as declared), and prints the answer as JSON or the\n"
    "route's error case (\"notFound\", or \"other\" with the code and text). The client is made from the\n"
    "client document compiled in, or from FILE; --ca trusts only that certificate authority.\n";

int usageError() {
  std::fputs(usage.data(), stderr);
  return 2;
}

struct Options {
  std::optional<std::string> document;
  std::optional<std::string> caFile;
  std::vector<std::string> plain;
};

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

int list() {
  for (const auto& entry : RouteCatalogue::entries()) {
    std::string line(entry.name);
    for (auto parameter : entry.parameters) line += " " + std::string(parameter);
    if (entry.takesInput) line += " JSON";
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

// The answer, or the error case, as one line; the exit status.
int print(const RouteOutcome& outcome) {
  if (outcome.answer) {
    std::printf("%s\n", outcome.answer->dump().c_str());
    return 0;
  }
  if (!outcome.failure) {
    std::fprintf(stderr, "backend-probe: %s\n", outcome.problem.c_str());
    return 2;
  }
  if (outcome.error)
    std::printf("%s %s: %s\n", caseName(*outcome.failure).data(), outcome.error->code().c_str(),
                outcome.error->errorDescription().c_str());
  else
    std::printf("%s\n", caseName(*outcome.failure).data());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if ((argument == "--document" || argument == "--ca") && i + 1 < argc)
      (argument == "--document" ? options.document : options.caFile) = argv[++i];
    else
      options.plain.push_back(argument);
  }
  if (options.plain.empty()) return usageError();
  if (options.plain.size() == 1 && options.plain[0] == "list") return list();

  const auto& entries = RouteCatalogue::entries();
  auto entry =
      std::find_if(entries.begin(), entries.end(), [&](const auto& each) { return each.name == options.plain[0]; });
  if (entry == entries.end()) {
    std::fprintf(stderr, "backend-probe: %s is no operation (backend-probe list names them)\n",
                 options.plain[0].c_str());
    return 2;
  }
  const std::size_t wanted = 1 + entry->parameters.size() + (entry->takesInput ? 1 : 0);
  if (options.plain.size() != wanted) return usageError();
  std::vector<std::string> parameters(options.plain.begin() + 1, options.plain.begin() + 1 + entry->parameters.size());
  nlohmann::json input;
  if (entry->takesInput) {
    auto parsed = Tandry::TandryJSON::parse(options.plain.back());
    if (!parsed) {
      std::fprintf(stderr, "backend-probe: the request is not JSON: %s\n", parsed.error().message.c_str());
      return 2;
    }
    input = std::move(*parsed);
  }

  std::optional<Tandry::TandryConfiguration> configuration;
  if (options.document) {
    auto text = readFile(*options.document);
    if (!text) {
      std::fprintf(stderr, "backend-probe: cannot read %s\n", options.document->c_str());
      return 2;
    }
    auto read = Tandry::TandryConfiguration::fromClientDocument(*text);
    if (!read) {
      std::printf("%s\n", read.error().description().c_str());
      return 1;
    }
    configuration = std::move(*read);
  } else {
    configuration = environment();
  }

  Tandry::TandryClient::Wiring wiring;
  // A probe keeps nothing of its own in the user's keyring.
  wiring.sessionStorage = Tandry::TandryClient::SessionStorage::memory;
  wiring.secureItems = std::make_shared<Tandry::MemorySecureStore>();
  if (options.caFile) wiring.httpSession = Tandry::HTTPSession::make({std::chrono::seconds(30), *options.caFile});
  auto client = Tandry::TandryClient::make(*configuration, wiring);
  if (!client) {
    std::printf("%s\n", client.error().description().c_str());
    return 1;
  }

  int status = 1;
  boost::asio::io_context context;
  boost::asio::co_spawn(
      context,
      [&]() -> Tandry::Runtime::Task<void> {
        const auto root = backend(*client);
        auto running = RouteCatalogue::invoke(root, entry->name, std::move(parameters), input);
        const RouteOutcome outcome = co_await std::move(*running);
        status = print(outcome);
      },
      [&](std::exception_ptr failure) {
        if (failure) status = 1;
      });
  context.run();
  return status;
}
