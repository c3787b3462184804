#include "Tandry/Secure/SecretServiceStore.hpp"

#include "Tandry/Secure/SecureItemStatus.hpp"

#include "Tandry/Runtime/SystemLibrary.hpp"

#include <libsecret/secret.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace Tandry {

namespace {

// The functions of libsecret (and of GLib beneath it) that the Secret Service store calls, looked
// up when the store is first opened (see `Runtime::SystemLibrary`).
// clang-format off
#define TANDRY_SECRET_FUNCTIONS(X) \
  X(g_error_free) X(g_free) X(g_hash_table_insert) X(g_hash_table_new_full) X(g_hash_table_unref) \
  X(g_list_free_full) X(g_object_unref) X(g_str_equal) X(g_str_hash) X(g_strdup) X(g_strndup) \
  X(secret_collection_for_alias_sync) X(secret_error_get_quark) X(secret_item_get_locked) \
  X(secret_item_get_secret) X(secret_item_set_attributes_sync) X(secret_item_set_secret_sync) \
  X(secret_service_clear_sync) X(secret_service_get_sync) X(secret_service_search_sync) \
  X(secret_service_store_sync) X(secret_value_get) X(secret_value_new) X(secret_value_unref)
// clang-format on

struct SecretFunctions {
  TANDRY_SECRET_FUNCTIONS(TANDRY_FUNCTION_SLOT)
};

// The functions, or nullptr when libsecret cannot be loaded, with why in `failure`.
const SecretFunctions* secretFunctions(std::string* failure = nullptr) {
  return Runtime::boundOnce<SecretFunctions>("libsecret-1.so.0",
                                             TANDRY_BIND_ALL(SecretFunctions, TANDRY_SECRET_FUNCTIONS), failure);
}

// Only reached once the store is open, which needs the functions.
const SecretFunctions& calls() { return *secretFunctions(); }

const SecretSchema* schema() {
  static const SecretSchema held = {"io.tandry.sdk.SecureItem",
                                    SECRET_SCHEMA_NONE,
                                    {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {"group", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {"accessible", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                    0,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr};
  return &held;
}

struct Attributes {
  GHashTable* table =
      calls().g_hash_table_new_full(calls().g_str_hash, calls().g_str_equal, calls().g_free, calls().g_free);
  Attributes(const SecureItemQuery& query, std::optional<std::string_view> accessible = std::nullopt) {
    set("service", query.service);
    set("account", query.account);
    // An item without a group carries an empty one, so that a search for it never matches an
    // item that has a group.
    set("group", query.group.value_or(""));
    if (accessible) set("accessible", *accessible);
  }
  ~Attributes() { calls().g_hash_table_unref(table); }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;
  void set(const char* name, std::string_view value) {
    // Parenthesised: GLib 2.84 also defines g_strdup as a macro, which would rename the call.
    calls().g_hash_table_insert(table, (calls().g_strdup)(name), calls().g_strndup(value.data(), value.size()));
  }
};

struct Error {
  GError* error = nullptr;
  ~Error() {
    if (error) calls().g_error_free(error);
  }
  std::string message() const { return error ? error->message : "no answer"; }
};

// Why the last failure on this thread happened, for the log, and whether it was the missing
// default keyring.
thread_local std::string lastFailure;
thread_local bool lastLacksKeyring = false;

// The status of a failure, its reason kept.
std::int32_t failed(std::int32_t status, std::string reason) {
  lastFailure = "Secret Service: " + std::move(reason);
  lastLacksKeyring = false;
  return status;
}

std::int32_t statusOf(const GError* error) {
  const std::string reason = error ? error->message : "no answer";
  if (error && error->domain == calls().secret_error_get_quark() && error->code == SECRET_ERROR_IS_LOCKED)
    return failed(SecureItemStatus::interactionNotAllowed, reason);
  return failed(SecureItemStatus::noAccessForItem, reason);
}

struct Items {
  GList* list = nullptr;
  ~Items() { calls().g_list_free_full(list, calls().g_object_unref); }
};

// Adds and updates of one user's processes run one at a time, so that two that add the same
// item at once end with one item.
class ProcessLock {
 public:
  ProcessLock() {
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (!folder || !*folder) return;
    std::string path = std::string(folder) + "/tandry-secure-items.lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~ProcessLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  ProcessLock(const ProcessLock&) = delete;
  ProcessLock& operator=(const ProcessLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

struct SecretServiceStore::Connection {
  SecretService* service = nullptr;
  ~Connection() {
    if (service) calls().g_object_unref(service);
  }
  // The items of one identity, unlocked when possible.
  std::int32_t search(const SecureItemQuery& query, SecretSearchFlags flags, Items& items) {
    Attributes attributes(query);
    Error error;
    items.list = calls().secret_service_search_sync(service, schema(), attributes.table,
                                                    SecretSearchFlags(flags | SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK),
                                                    nullptr, &error.error);
    if (error.error) return statusOf(error.error);
    for (GList* entry = items.list; entry; entry = entry->next)
      if (calls().secret_item_get_locked(static_cast<SecretItem*>(entry->data)))
        return failed(SecureItemStatus::interactionNotAllowed, "the keyring holding the item is locked");
    return items.list ? SecureItemStatus::success : SecureItemStatus::notFound;
  }
};

std::expected<std::shared_ptr<SecretServiceStore>, std::string> SecretServiceStore::open() {
  std::string missing;
  if (!secretFunctions(&missing)) return std::unexpected("libsecret is not available: " + missing);
  Error error;
  auto connection = std::make_unique<Connection>();
  connection->service = calls().secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error.error);
  if (!connection->service) return std::unexpected(error.message());
  // A bus without the service fails only when asked for something: ask once now.
  Attributes probe(SecureItemQuery{"io.tandry.sdk", "", std::nullopt});
  Error searched;
  GList* found = calls().secret_service_search_sync(connection->service, schema(), probe.table, SECRET_SEARCH_NONE,
                                                    nullptr, &searched.error);
  calls().g_list_free_full(found, calls().g_object_unref);
  if (searched.error) return std::unexpected(searched.message());
  return std::shared_ptr<SecretServiceStore>(new SecretServiceStore(std::move(connection)));
}

SecretServiceStore::SecretServiceStore(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

SecretServiceStore::~SecretServiceStore() = default;

SecureItemFetch SecretServiceStore::fetch(const SecureItemQuery& query) {
  std::lock_guard guard(mutex_);
  lastFailure.clear();
  lastLacksKeyring = false;
  Items items;
  auto status = connection_->search(query, SECRET_SEARCH_LOAD_SECRETS, items);
  if (status != SecureItemStatus::success) return {status, std::nullopt};
  SecretValue* value = calls().secret_item_get_secret(static_cast<SecretItem*>(items.list->data));
  if (!value) return {failed(SecureItemStatus::interactionNotAllowed, "the item's secret was not handed over"), std::nullopt};
  gsize length = 0;
  const gchar* bytes = calls().secret_value_get(value, &length);
  std::string data(bytes, length);
  calls().secret_value_unref(value);
  return {SecureItemStatus::success, std::move(data)};
}

std::int32_t SecretServiceStore::add(const SecureItemQuery& query, std::string_view data, std::string_view accessible) {
  std::lock_guard guard(mutex_);
  lastFailure.clear();
  lastLacksKeyring = false;
  ProcessLock lock;
  Items items;
  auto status = connection_->search(query, SECRET_SEARCH_NONE, items);
  if (status == SecureItemStatus::success) return SecureItemStatus::duplicateItem;
  if (status != SecureItemStatus::notFound) return status;
  // Without a default keyring the service would ask the user to make one, and wait on the answer;
  // an add asks no one, so it is refused as needing the user.
  Error missing;
  SecretCollection* keyring = calls().secret_collection_for_alias_sync(connection_->service, SECRET_COLLECTION_DEFAULT,
                                                                       SECRET_COLLECTION_NONE, nullptr, &missing.error);
  if (!keyring && missing.error) return statusOf(missing.error);
  if (!keyring) {
    const auto status = failed(SecureItemStatus::interactionNotAllowed, "there is no default keyring to keep the item in");
    lastLacksKeyring = true;
    return status;
  }
  calls().g_object_unref(keyring);
  Attributes attributes(query, accessible);
  std::string label = query.service + " / " + query.account;
  SecretValue* value = calls().secret_value_new(data.data(), gssize(data.size()), "application/octet-stream");
  Error error;
  gboolean stored =
      calls().secret_service_store_sync(connection_->service, schema(), attributes.table, SECRET_COLLECTION_DEFAULT,
                                        label.c_str(), value, nullptr, &error.error);
  calls().secret_value_unref(value);
  return stored ? SecureItemStatus::success : statusOf(error.error);
}

std::int32_t SecretServiceStore::update(const SecureItemQuery& query, std::string_view data,
                                        std::string_view accessible) {
  std::lock_guard guard(mutex_);
  lastFailure.clear();
  lastLacksKeyring = false;
  ProcessLock lock;
  Items items;
  auto status = connection_->search(query, SECRET_SEARCH_NONE, items);
  if (status != SecureItemStatus::success) return status;
  Attributes attributes(query, accessible);
  for (GList* entry = items.list; entry; entry = entry->next) {
    auto* item = static_cast<SecretItem*>(entry->data);
    SecretValue* value = calls().secret_value_new(data.data(), gssize(data.size()), "application/octet-stream");
    Error error;
    gboolean changed = calls().secret_item_set_secret_sync(item, value, nullptr, &error.error);
    calls().secret_value_unref(value);
    if (changed)
      changed = calls().secret_item_set_attributes_sync(item, schema(), attributes.table, nullptr, &error.error);
    if (!changed) return statusOf(error.error);
  }
  return SecureItemStatus::success;
}

std::int32_t SecretServiceStore::remove(const SecureItemQuery& query) {
  std::lock_guard guard(mutex_);
  lastFailure.clear();
  lastLacksKeyring = false;
  Attributes attributes(query);
  Error error;
  gboolean removed =
      calls().secret_service_clear_sync(connection_->service, schema(), attributes.table, nullptr, &error.error);
  if (error.error) return statusOf(error.error);
  return removed ? SecureItemStatus::success : SecureItemStatus::notFound;
}

std::optional<std::string> SecretServiceStore::failure() const {
  if (lastFailure.empty()) return std::nullopt;
  return lastFailure;
}

bool SecretServiceStore::lacksKeyring() const { return lastLacksKeyring; }

}  // namespace Tandry
