#pragma once

#include "VezuveVor/document/Source.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace Corvane {

// How the edit stage brings one outside file into the episode package as a new source. `run`
// is called on a worker thread, so it reads only what the request holds.
struct EditImport {
  struct Request {
    std::filesystem::path file;
    VezuveVor::EpisodePackage package;
    VezuveVor::Source::Kind kind = VezuveVor::Source::Kind::imported;
    std::optional<std::string> name;
    bool picture = false;
  };
  // The new source, or none: stopped (`cancelled`) or unreadable. (A plain record: QCoro's
  // tasks do not carry every std::expected with g++ 12.)
  struct Result {
    std::optional<VezuveVor::Source> source;
    bool cancelled = false;
  };

  std::function<Result(const Request&, std::stop_token)> run;

  // The studio's audio import at speed 1.
  static EditImport real();
};

}  // namespace Corvane
