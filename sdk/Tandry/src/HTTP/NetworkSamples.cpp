#include "Tandry/HTTP/NetworkSamples.hpp"

#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/Runtime/SharedContext.hpp"
#include "Tandry/Text/URL.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace Tandry::NetworkSamples {

namespace {

struct Entry {
  const void* id;
  Listener listener;
};

Locked<bool>& installedFlag() {
  static Locked<bool> flag;
  return flag;
}
Locked<std::map<std::string, std::vector<Entry>>>& registry() {
  static Locked<std::map<std::string, std::vector<Entry>>> entries;
  return entries;
}
boost::asio::strand<Runtime::Executor>& queue() {
  static auto strand = boost::asio::make_strand(Runtime::sharedExecutor());
  return strand;
}

std::vector<Listener> live() {
  return registry().withLock([](const auto& entries) {
    std::vector<Listener> listeners;
    for (const auto& [key, list] : entries)
      if (!list.empty()) listeners.push_back(list.back().listener);
    return listeners;
  });
}

double uptime() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

void install() {
  installedFlag().withLock([](bool& flag) { flag = true; });
}

bool installed() {
  return installedFlag().withLock([](bool flag) { return flag; });
}

void add(const std::string& key, const void* id, Listener listener) {
  registry().withLock([&](auto& entries) { entries[key].push_back({id, std::move(listener)}); });
}

void remove(const void* id) {
  registry().withLock([&](auto& entries) {
    for (auto it = entries.begin(); it != entries.end();) {
      std::erase_if(it->second, [&](const Entry& entry) { return entry.id == id; });
      it = it->second.empty() ? entries.erase(it) : std::next(it);
    }
  });
}

std::optional<Started> started(std::string_view method, std::string_view url) {
  if (!installed()) return std::nullopt;
  auto parsed = URL::parse(url);
  if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) return std::nullopt;
  bool wanted = false;
  for (const auto& listener : live())
    if (listener.wants && listener.wants()) {
      wanted = true;
      break;
    }
  if (!wanted) return std::nullopt;
  return Started{uptime(), method.empty() ? "GET" : upper(std::string(method)), std::string(url),
                 std::make_shared<std::atomic<bool>>(false)};
}

void finished(const Started& start, std::int64_t status, std::optional<std::string> requestId, bool cancelled) {
  if (!start.ended || start.ended->exchange(true)) return;
  if (cancelled) return;
  Finished sample{start.method, start.url, status, std::max(0.0, (uptime() - start.at) * 1000.0), std::move(requestId)};
  auto listeners = live();
  boost::asio::post(queue(), [listeners = std::move(listeners), sample = std::move(sample)] {
    for (const auto& listener : listeners)
      if (listener.told) listener.told(sample);
  });
}

void drain() {
  std::mutex mutex;
  std::condition_variable done;
  bool reached = false;
  boost::asio::post(queue(), [&] {
    std::lock_guard lock(mutex);
    reached = true;
    done.notify_all();
  });
  std::unique_lock lock(mutex);
  done.wait(lock, [&] { return reached; });
}

std::string segmentTemplate(std::string_view segment) {
  if (segment.empty()) return "";
  const auto base = segment.substr(0, segment.find(';'));
  const auto low = lower(base);
  const auto id = std::string(":id");
  if (low.empty() || low.size() > 32 || !std::islower(static_cast<unsigned char>(low[0]))) return id;
  int digits = 0;
  for (unsigned char c : low) {
    if (!(std::islower(c) || std::isdigit(c) || c == '_' || c == '-')) return id;
    if (std::isdigit(c)) ++digits;
  }
  if (digits >= 3) return id;
  if (base.substr(1) != std::string_view(low).substr(1)) return id;
  std::size_t run = 0;
  for (char c : low) {
    run = (c == '-' || c == '_') ? 0 : run + 1;
    if (run > 16) return id;
  }
  return low;
}

std::string pathTemplate(std::string_view path) {
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const auto slash = path.find('/', at);
    out += segmentTemplate(path.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at));
    if (slash == std::string_view::npos) break;
    out += '/';
    at = slash + 1;
  }
  return out;
}

std::string label(const Finished& sample) {
  auto url = URL::parse(sample.url);
  if (!url) return sample.method + " ://";
  std::string host = url->host.find(':') != std::string::npos ? "[" + url->host + "]" : url->host;
  std::string port = url->port ? ":" + std::to_string(*url->port) : "";
  return sample.method + " " + url->scheme + "://" + host + port + pathTemplate(url->path);
}

bool sameOrigin(std::string_view url, std::string_view other) {
  auto a = URL::parse(url);
  auto b = URL::parse(other);
  if (!a || !b) return false;
  return a->scheme == b->scheme && lower(a->host) == lower(b->host) && a->port == b->port;
}

std::string pathOf(std::string_view url) {
  auto parsed = URL::parse(url);
  return parsed ? parsed->path : std::string();
}

}  // namespace Tandry::NetworkSamples
