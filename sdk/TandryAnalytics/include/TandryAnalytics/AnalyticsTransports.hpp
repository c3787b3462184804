#pragma once

#include "Tandry/Call/TandryTransport.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace TandryAnalytics {

// Sends every call through one transport, with "X-Tandry-Installation" set to the label when the
// label gives one (asked at each call); replies and errors pass through unchanged.
class Labelled final : public Tandry::TandryTransport {
 public:
  static constexpr std::string_view header = "X-Tandry-Installation";
  Labelled(std::shared_ptr<Tandry::TandryTransport> next, std::function<std::optional<std::string>()> label);
  Tandry::Runtime::Task<std::expected<Tandry::TandryReply, Tandry::TandryError>> send(
      const Tandry::TandryCall& call) override;

 private:
  std::shared_ptr<Tandry::TandryTransport> next_;
  std::function<std::optional<std::string>()> label_;
};

// Sends each call through the personal transport while personalNow answers true (asked at each
// call), else through the anonymous one, unchanged.
class Either final : public Tandry::TandryTransport {
 public:
  Either(std::shared_ptr<Tandry::TandryTransport> personal, std::shared_ptr<Tandry::TandryTransport> anonymous,
         std::function<bool()> personalNow);
  Tandry::Runtime::Task<std::expected<Tandry::TandryReply, Tandry::TandryError>> send(
      const Tandry::TandryCall& call) override;

 private:
  std::shared_ptr<Tandry::TandryTransport> personal_;
  std::shared_ptr<Tandry::TandryTransport> anonymous_;
  std::function<bool()> personalNow_;
};

}  // namespace TandryAnalytics
