#pragma once

#include "Tandry/Configuration/ConfigurationError.hpp"
#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Call/TandryCall.hpp"
#include "Tandry/Call/TandryError.hpp"
#include "Tandry/Call/TandryReply.hpp"
#include "Tandry/Call/TandryTransport.hpp"
#include "Tandry/HTTP/TaskWatch.hpp"
#include "Tandry/Realtime/RealtimeSocket.hpp"
#include "Tandry/Text/URL.hpp"

#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

namespace Tandro {

// What the backend module client uses of the SDK's core client: its module registry, the
// transports to the environment's backends, the stored user id, uploads and its main transport.
// The core client offers it; tests give a fake.
class CoreClient {
 public:
  using Progress = Tandry::TaskWatch::Progress;
  using Made = std::shared_ptr<const void>;

  virtual ~CoreClient() = default;

  // The value kept under the key when it is of the type, else what make gives, kept from then on.
  // make runs under the registry's lock: it must not ask the registry for anything. Keys may hold
  // NUL characters and are compared as whole byte strings.
  virtual Made module(const std::string& key, std::type_index type, const std::function<Made()>& make) = 0;
  // The transport to the environment's backend of that machine name.
  virtual std::expected<std::shared_ptr<Tandry::TandryTransport>, Tandry::ConfigurationError> backendTransport(
      const std::string& machine) = 0;
  // A new transport of its own to that backend address.
  virtual std::expected<std::shared_ptr<Tandry::TandryTransport>, Tandry::ConfigurationError> backendTransport(
      const Tandry::URL& address) = 0;
  // The user id of the kept session, read without waiting; absent when none can be read.
  virtual std::optional<std::string> storedUserId() = 0;
  // Uploads the call's body through the main transport.
  virtual Tandry::Runtime::Task<std::expected<Tandry::TandryReply, Tandry::TandryError>> upload(
      const Tandry::TandryCall& call, const Progress& progress) = 0;
  // The main transport (authenticated, retrying, refreshing on 401).
  virtual std::shared_ptr<Tandry::TandryTransport> transport() = 0;
  // The realtime socket that gateways join topics over; none where the client has no socket.
  virtual std::shared_ptr<Tandry::RealtimeSocket> socket() { return nullptr; }

  template <class T, class F>
  std::shared_ptr<T> module(const std::string& key, F make) {
    return std::static_pointer_cast<T>(std::const_pointer_cast<void>(
        module(key, std::type_index(typeid(T)), [&]() -> Made { return std::shared_ptr<T>(make()); })));
  }
};

// A module registry for implementations of CoreClient: entries under a lock, never replaced by a
// value of the same type.
class ModuleRegistry {
 public:
  CoreClient::Made module(const std::string& key, std::type_index type, const std::function<CoreClient::Made()>& make);

 private:
  struct Entry {
    std::type_index type;
    CoreClient::Made value;
  };
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

}  // namespace Tandro
