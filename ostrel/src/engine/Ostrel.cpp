/*
 * Builds the engine's shared state once in make and then answers questions about it. The provider
 * list keeps a fixed order: the agents, OpenRouter when it has a key, then the configured APIs by
 * name. providers and models ask all entries in parallel and go through status, whose cache they
 * share. Apart from that cache, the state is not changed after make, so it is read without a lock.
 */
#include "engine/Ostrel.hpp"

#include "protocol/Target.hpp"
#include "engine/Texts.hpp"
#include "providers/api/Api.hpp"
#include "providers/claude_code/ClaudeCode.hpp"
#include "providers/codex/Codex.hpp"
#include "util/Json.hpp"
#include "util/Text.hpp"

#include <mutex>
#include <thread>

namespace ostrel {

namespace fs = std::filesystem;

inline constexpr const char* openRouterUrl = "https://openrouter.ai/api/v1";

struct Ostrel::Inner {
  std::vector<providers::SharedProvider> providers;
  // Pairs of a provider left out for want of a key and the environment variable that could supply
  // it; provider uses them for its error text.
  std::vector<std::pair<std::string, std::string>> keyless;
  fs::path dataDir;
  sandbox::Sandbox sandbox{};
  std::shared_ptr<const util::Env> environment;
  std::shared_ptr<util::Clock> clock;
  // Guards statuses alone, and is not held while a provider is asked.
  mutable std::mutex cacheLock;
  mutable std::map<std::string, std::pair<std::chrono::steady_clock::time_point, providers::ProviderStatus>> statuses;
};

namespace {

// An unset, empty or relative value fails this test, so callers fall through to their next choice.
bool absolute(const std::optional<std::string>& value) { return value && !value->empty() && value->front() == '/'; }

fs::path tempBase(const util::Env& env) {
  if (auto tmp = util::lookup(env, "TMPDIR"); absolute(tmp)) return *tmp;
  return "/tmp";
}

sandbox::Sandbox probedSandbox() {
  // The probe runs once per process, on first use; later engines get the same answer.
  static sandbox::Sandbox found = sandbox::probe();
  return found;
}

}  // namespace

// With XDG_DATA_HOME set to the relative "data" and HOME to "/home/u", the first is passed over
// and the result is "/home/u/.local/share/ostrel".
fs::path defaultDataDir(const util::Env& env) {
  if (auto xdg = util::lookup(env, "XDG_DATA_HOME"); absolute(xdg)) return fs::path(*xdg) / "ostrel";
  if (auto home = util::lookup(env, "HOME"); absolute(home)) return fs::path(*home) / ".local/share/ostrel";
  return tempBase(env) / "ostrel-data";
}

std::expected<Ostrel, Error> Ostrel::make(EngineOptions options) {
  auto inner = std::make_shared<Inner>();
  inner->clock = options.clock ? options.clock : util::systemClock();
  util::Env env = options.environment ? std::move(*options.environment) : util::processEnv();

  fs::path executable;
  if (options.executable) {
    executable = *options.executable;
  } else {
    std::error_code ec;
    // On Linux this link names the running program, whose path the two agent providers are given.
    executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::unexpected(Error::io(ec));
  }

  inner->dataDir = options.dataDir ? *options.dataDir : defaultDataDir(env);
  {
    std::error_code ec;
    fs::create_directories(inner->dataDir, ec);
    if (ec || !fs::is_directory(inner->dataDir)) {
      std::string why = ec ? Error::io(ec).text() : systemText(ENOTDIR);
      return std::unexpected(Error::message("the data folder " + inner->dataDir.string() + " can't be used: " + why));
    }
  }

  if (options.agents) {
    // A given list replaces both built-in agents, even when it is empty.
    inner->providers = *options.agents;
  } else {
    inner->providers.push_back(std::make_shared<providers::claude_code::ClaudeCode>(executable, env));
    inner->providers.push_back(std::make_shared<providers::codex::Codex>(executable, env));
  }

  // The built-in OpenRouter provider, with the configured key or the environment's.
  {
    auto configured = options.providers.find("openrouter");
    std::optional<std::string> key;
    // A configured key wins over the environment even when blank, so a blank one leaves OpenRouter
    // without a key although the variable is set.
    if (configured != options.providers.end() && configured->second.key)
      key = configured->second.key;
    else
      key = util::lookup(env, "OPENROUTER_API_KEY");
    if (!key || util::blank(*key)) {
      inner->keyless.emplace_back("openrouter", "OPENROUTER_API_KEY");
    } else {
      std::string url = openRouterUrl;
      std::optional<std::uint64_t> context;
      if (configured != options.providers.end()) {
        if (configured->second.url) url = *configured->second.url;
        context = configured->second.context;
      }
      inner->providers.push_back(providers::api::Api::make("openrouter", url, *key, context));
    }
  }

  for (const auto& [name, api] : options.providers) {
    if (name == "openrouter") continue;
    std::string trimmed = util::trim(name);
    bool taken = false;
    // Keys of the map are unique already, so this guards above all against the names of the agents
    // added before.
    for (const auto& p : inner->providers) taken = taken || p->name() == name;
    if (!Target::validProvider(trimmed) || name.find('/') != std::string::npos || taken)
      return std::unexpected(Error::message(util::quoted(name) + " can't be a provider's name"));
    if (!api.url || api.url->size() < 7 || !(api.url->starts_with("http://") || api.url->starts_with("https://")))
      return std::unexpected(
          Error::message("the provider " + name + " needs a url: the address of its OpenAI-compatible API"));
    // The key may be absent here, unlike for OpenRouter: an API without one is still added.
    inner->providers.push_back(providers::api::Api::make(name, *api.url, api.key, api.context));
  }

  inner->sandbox = probedSandbox();
  // Moved only now, because the data folder, the agents and the key lookup above still read env.
  inner->environment = std::make_shared<const util::Env>(std::move(env));
  return Ostrel(std::move(inner));
}

// The lock is released while the provider is asked, so a slow one doesn't hold up the others. Two
// callers may then ask the same provider at once, and the later insert stays. If the provider
// throws, nothing is cached.
providers::ProviderStatus Ostrel::status(const providers::Provider& provider) const {
  const std::string& name = provider.name();
  std::optional<std::pair<std::chrono::steady_clock::time_point, providers::ProviderStatus>> entry;
  {
    std::lock_guard lock(inner_->cacheLock);
    auto it = inner_->statuses.find(name);
    if (it != inner_->statuses.end()) entry = it->second;
  }
  auto now = inner_->clock->now();
  // The age counts from just before the provider was asked: asked at second 100, the entry serves
  // until 159 and is renewed at 160. A clock that reads earlier than the entry also counts as
  // fresh.
  if (entry && (now < entry->first || now - entry->first < std::chrono::seconds(60))) return entry->second;
  auto fresh = provider.status();
  {
    std::lock_guard lock(inner_->cacheLock);
    inner_->statuses.insert_or_assign(name, std::make_pair(now, fresh));
  }
  return fresh;
}

std::vector<providers::ProviderStatus> Ostrel::providers() const {
  const auto& list = inner_->providers;
  // One slot per provider lets the threads write without a lock and keeps the list's order,
  // whichever answers first.
  std::vector<std::optional<providers::ProviderStatus>> results(list.size());
  {
    // The jthreads join when this block ends, so the slots are complete before they are read
    // below.
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < list.size(); ++i) {
      threads.emplace_back([this, &list, &results, i] {
        // An exception leaving a thread would end the process; caught here, it leaves the slot
        // empty and that provider is missing from the answer.
        try {
          results[i] = status(*list[i]);
        } catch (...) {
        }
      });
    }
  }
  std::vector<providers::ProviderStatus> out;
  for (auto& result : results)
    if (result) out.push_back(std::move(*result));
  return out;
}

std::vector<providers::Model> Ostrel::models() const {
  const auto& list = inner_->providers;
  std::vector<std::vector<providers::Model>> results(list.size());
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < list.size(); ++i) {
      threads.emplace_back([this, &list, &results, i] {
        try {
          // Readiness may come from the cache, but the models are asked for on each call. A
          // provider that is not ready, or that throws, adds none.
          if (status(*list[i]).ready) results[i] = list[i]->models();
        } catch (...) {
          results[i].clear();
        }
      });
    }
  }
  std::vector<providers::Model> out;
  for (auto& models : results)
    for (auto& model : models) out.push_back(std::move(model));
  return out;
}

// Tries the usable providers first, then those without a key, so that a known name gets advice
// about its key rather than the general list of names.
std::expected<providers::SharedProvider, Error> Ostrel::provider(std::string_view name) const {
  for (const auto& p : inner_->providers)
    if (p->name() == name) return p;
  for (const auto& [provider, variable] : inner_->keyless)
    if (provider == name)
      return std::unexpected(Error::message(std::string(name) + " has no key: give one in `providers." +
                                            std::string(name) + ".key`, or set " + variable + "."));
  std::string names;
  for (const auto& p : inner_->providers) {
    if (!names.empty()) names += ", ";
    names += p->name();
  }
  return std::unexpected(Error::message(std::string(name) + " is not a provider here. There are: " + names +
                                        ". Add an API with `providers: { " + std::string(name) + ": { url, key } }`."));
}

const std::vector<providers::SharedProvider>& Ostrel::list() const { return inner_->providers; }
const fs::path& Ostrel::dataDir() const { return inner_->dataDir; }
sandbox::Sandbox Ostrel::sandbox() const { return inner_->sandbox; }
bool Ostrel::sandboxed() const { return inner_->sandbox != sandbox::Sandbox::none; }
std::shared_ptr<const util::Env> Ostrel::environment() const { return inner_->environment; }
// The reference is good only while some copy of the handle keeps the shared state alive; the same
// holds for list and dataDir.
util::Clock& Ostrel::clock() const { return *inner_->clock; }

}  // namespace ostrel
