#include "Tandry/Consent/ConsentStorage.hpp"

#include "Tandry/Consent/DefaultsFile.hpp"
#include "Tandry/Runtime/PrivateFolders.hpp"
#include "Tandry/Secure/KeychainAccessible.hpp"
#include "Tandry/Secure/KeychainItem.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace Tandry {

namespace ConsentChangeObservers {

namespace {

using Handlers = std::map<std::uint64_t, std::function<void()>>;

// The process's one registry: handlers per watched folder, the inotify descriptor and its watches,
// and the thread that reads it. Made on first use and kept until the process ends, so the thread
// never outlives it. The thread calls one handler at a time, each only while it is still watched,
// and a stop waits for its handler's call under way: once a stop returns, its handler never runs
// again and holds nothing, so what the handler reaches may go at once.
struct Registry {
  struct State {
    std::map<std::string, Handlers> handlers;    // by folder
    std::map<int, std::string> folders;          // inotify watch -> folder
    std::uint64_t nextId = 1;
    std::uint64_t calling = 0;                   // the handler being called, 0 for none
  };
  std::mutex lock;
  std::condition_variable called;
  State state;
  int inotify = ::inotify_init1(IN_CLOEXEC);
  std::thread::id watcher;

  Registry() {
    if (inotify < 0) return;
    std::thread thread([this] { run(); });
    watcher = thread.get_id();
    thread.detach();
  }

  void run() {
    alignas(inotify_event) char buffer[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
      auto length = ::read(inotify, buffer, sizeof buffer);
      if (length < 0 && errno == EINTR) continue;
      if (length <= 0) return;
      for (char* at = buffer; at < buffer + length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        at += sizeof(inotify_event) + event->len;
        if (event->len == 0 || std::string_view(event->name) != markerName) continue;
        callFolderOf(event->wd);
      }
    }
  }

  // Calls each handler of the folder of that watch that is still watched when its turn comes.
  void callFolderOf(int wd) {
    std::string folder;
    std::vector<std::uint64_t> ids;
    {
      std::lock_guard guard(lock);
      auto found = state.folders.find(wd);
      if (found == state.folders.end()) return;
      folder = found->second;
      if (auto handlers = state.handlers.find(folder); handlers != state.handlers.end())
        for (const auto& [id, _] : handlers->second) ids.push_back(id);
    }
    for (auto id : ids) {
      std::function<void()> handler;
      {
        std::lock_guard guard(lock);
        auto handlers = state.handlers.find(folder);
        if (handlers == state.handlers.end()) return;
        auto found = handlers->second.find(id);
        if (found == handlers->second.end()) continue;
        handler = found->second;
        state.calling = id;
      }
      handler();
      handler = nullptr;
      {
        std::lock_guard guard(lock);
        state.calling = 0;
      }
      called.notify_all();
    }
  }

  // Forgets the handler; on any other thread than the watching one, first waits for its call under way.
  void stop(const std::string& folder, std::uint64_t id) {
    std::unique_lock guard(lock);
    if (auto found = state.handlers.find(folder); found != state.handlers.end()) found->second.erase(id);
    if (std::this_thread::get_id() != watcher) called.wait(guard, [&] { return state.calling != id; });
  }
};

Registry& registry() {
  static Registry* made = new Registry;
  return *made;
}

std::string folderKey(const std::filesystem::path& folder) {
  std::error_code ignored;
  auto absolute = std::filesystem::weakly_canonical(folder, ignored);
  return (absolute.empty() ? folder : absolute).lexically_normal().string();
}

}  // namespace

bool post(const std::filesystem::path& folder) {
  Runtime::makePrivateFolders(folder);
  auto marker = folder / markerName;
  std::string name = (folder / (std::string(markerName) + ".XXXXXX")).string();
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  if (::rename(name.c_str(), marker.c_str()) != 0) {
    ::unlink(name.c_str());
    return false;
  }
  return true;
}

std::function<void()> watch(const std::filesystem::path& folder, std::function<void()> handler) {
  auto& shared = registry();
  Runtime::makePrivateFolders(folder);
  auto key = folderKey(folder);
  std::uint64_t id = 0;
  {
    std::lock_guard guard(shared.lock);
    auto& value = shared.state;
    auto [entry, fresh] = value.handlers.try_emplace(key);
    if (fresh && shared.inotify >= 0) {
      int wd = ::inotify_add_watch(shared.inotify, key.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
      if (wd >= 0) value.folders[wd] = key;
    }
    id = value.nextId++;
    entry->second.emplace(id, std::move(handler));
  }
  return [key, id] { registry().stop(key, id); };
}

}  // namespace ConsentChangeObservers

namespace {

KeychainItem consentItem(const std::string& key, const KeychainPlace& place, std::shared_ptr<SecureItemStore> store) {
  return KeychainItem(key, place, std::string(KeychainConsentStorage::service),
                      std::string(KeychainAccessible::afterFirstUnlockThisDeviceOnly), MacSigning::process(),
                      std::move(store));
}

}  // namespace

KeychainConsentStorage::KeychainConsentStorage(KeychainPlace place, std::filesystem::path folder,
                                               std::shared_ptr<SecureItemStore> store)
    : place(std::move(place)), folder_(std::move(folder)), store_(std::move(store)) {}

ConsentStorageRead KeychainConsentStorage::read(const std::string& key) {
  auto read = consentItem(key, place, store_).read();
  switch (read.kind) {
    case KeychainRead::Kind::found: return ConsentStorageRead::found(std::move(read.data));
    case KeychainRead::Kind::missing: return ConsentStorageRead::missing();
    case KeychainRead::Kind::failed: break;
  }
  return ConsentStorageRead::unreadable();
}

bool KeychainConsentStorage::write(const std::string& key, std::string_view bytes) {
  if (consentItem(key, place, store_).write(bytes) != 0) return false;
  ConsentChangeObservers::post(folder_);
  return true;
}

std::function<void()> KeychainConsentStorage::watch(std::function<void()> handler) {
  return ConsentChangeObservers::watch(folder_, std::move(handler));
}

void KeychainConsentStorage::exclusively(const std::function<void()>& body) {
  DefaultsFile::exclusively(folder_, body);
}

DefaultsConsentStorage::DefaultsConsentStorage(std::shared_ptr<DefaultsFile> defaults) : defaults(std::move(defaults)) {}

ConsentStorageRead DefaultsConsentStorage::read(const std::string& key) {
  auto bytes = defaults->data(key);
  return bytes ? ConsentStorageRead::found(std::move(*bytes)) : ConsentStorageRead::missing();
}

bool DefaultsConsentStorage::write(const std::string& key, std::string_view bytes) {
  if (!defaults->setData(key, bytes)) return false;
  ConsentChangeObservers::post(defaults->folder());
  return true;
}

std::function<void()> DefaultsConsentStorage::watch(std::function<void()> handler) {
  return ConsentChangeObservers::watch(defaults->folder(), std::move(handler));
}

void DefaultsConsentStorage::exclusively(const std::function<void()>& body) {
  DefaultsFile::exclusively(defaults->folder(), body);
}

}  // namespace Tandry
