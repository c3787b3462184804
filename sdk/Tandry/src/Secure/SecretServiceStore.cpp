#include "Tandry/Secure/SecretServiceStore.hpp"

#include "Tandry/Secure/SecureItemStatus.hpp"

#include <libsecret/secret.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace Tandry {

namespace {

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
  GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  Attributes(const SecureItemQuery& query, std::optional<std::string_view> accessible = std::nullopt) {
    set("service", query.service);
    set("account", query.account);
    // An item without a group carries an empty one, so that a search for it never matches an
    // item that has a group.
    set("group", query.group.value_or(""));
    if (accessible) set("accessible", *accessible);
  }
  ~Attributes() { g_hash_table_unref(table); }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;
  void set(const char* name, std::string_view value) {
    g_hash_table_insert(table, g_strdup(name), g_strndup(value.data(), value.size()));
  }
};

struct Error {
  GError* error = nullptr;
  ~Error() {
    if (error) g_error_free(error);
  }
  std::string message() const { return error ? error->message : "no answer"; }
};

std::int32_t statusOf(const GError* error) {
  if (error && error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)
    return SecureItemStatus::interactionNotAllowed;
  return SecureItemStatus::noAccessForItem;
}

struct Items {
  GList* list = nullptr;
  ~Items() { g_list_free_full(list, g_object_unref); }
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
    if (service) g_object_unref(service);
  }
  // The items of one identity, unlocked when possible.
  std::int32_t search(const SecureItemQuery& query, SecretSearchFlags flags, Items& items) {
    Attributes attributes(query);
    Error error;
    items.list = secret_service_search_sync(service, schema(), attributes.table,
                                            SecretSearchFlags(flags | SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK),
                                            nullptr, &error.error);
    if (error.error) return statusOf(error.error);
    for (GList* entry = items.list; entry; entry = entry->next)
      if (secret_item_get_locked(SECRET_ITEM(entry->data))) return SecureItemStatus::interactionNotAllowed;
    return items.list ? SecureItemStatus::success : SecureItemStatus::notFound;
  }
};

std::expected<std::shared_ptr<SecretServiceStore>, std::string> SecretServiceStore::open() {
  Error error;
  auto connection = std::make_unique<Connection>();
  connection->service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error.error);
  if (!connection->service) return std::unexpected(error.message());
  // A bus without the service fails only when asked for something: ask once now.
  Attributes probe(SecureItemQuery{"io.tandry.sdk", "", std::nullopt});
  Error searched;
  GList* found = secret_service_search_sync(connection->service, schema(), probe.table, SECRET_SEARCH_NONE, nullptr,
                                            &searched.error);
  g_list_free_full(found, g_object_unref);
  if (searched.error) return std::unexpected(searched.message());
  return std::shared_ptr<SecretServiceStore>(new SecretServiceStore(std::move(connection)));
}

SecretServiceStore::SecretServiceStore(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

SecretServiceStore::~SecretServiceStore() = default;

SecureItemFetch SecretServiceStore::fetch(const SecureItemQuery& query) {
  std::lock_guard guard(mutex_);
  Items items;
  auto status = connection_->search(query, SECRET_SEARCH_LOAD_SECRETS, items);
  if (status != SecureItemStatus::success) return {status, std::nullopt};
  SecretValue* value = secret_item_get_secret(SECRET_ITEM(items.list->data));
  if (!value) return {SecureItemStatus::interactionNotAllowed, std::nullopt};
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  std::string data(bytes, length);
  secret_value_unref(value);
  return {SecureItemStatus::success, std::move(data)};
}

std::int32_t SecretServiceStore::add(const SecureItemQuery& query, std::string_view data, std::string_view accessible) {
  std::lock_guard guard(mutex_);
  ProcessLock lock;
  Items items;
  auto status = connection_->search(query, SECRET_SEARCH_NONE, items);
  if (status == SecureItemStatus::success) return SecureItemStatus::duplicateItem;
  if (status != SecureItemStatus::notFound) return status;
  // Without a default keyring the service would ask the user to make one, and wait on the answer;
  // an add asks no one, so it is refused as needing the user.
  Error missing;
  SecretCollection* keyring = secret_collection_for_alias_sync(connection_->service, SECRET_COLLECTION_DEFAULT,
                                                               SECRET_COLLECTION_NONE, nullptr, &missing.error);
  if (!keyring) return missing.error ? statusOf(missing.error) : SecureItemStatus::interactionNotAllowed;
  g_object_unref(keyring);
  Attributes attributes(query, accessible);
  std::string label = query.service + " / " + query.account;
  SecretValue* value = secret_value_new(data.data(), gssize(data.size()), "application/octet-stream");
  Error error;
  gboolean stored = secret_service_store_sync(connection_->service, schema(), attributes.table,
                                              SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr, &error.error);
  secret_value_unref(value);
  return stored ? SecureItemStatus::success : statusOf(error.error);
}

std::int32_t SecretServiceStore::update(const SecureItemQuery& query, std::string_view data,
                                        std::string_view accessible) {
  std::lock_guard guard(mutex_);
  ProcessLock lock;
  Items items;
  auto status = connection_->search(query, SECRET_SEARCH_NONE, items);
  if (status != SecureItemStatus::success) return status;
  Attributes attributes(query, accessible);
  for (GList* entry = items.list; entry; entry = entry->next) {
    auto* item = SECRET_ITEM(entry->data);
    SecretValue* value = secret_value_new(data.data(), gssize(data.size()), "application/octet-stream");
    Error error;
    gboolean changed = secret_item_set_secret_sync(item, value, nullptr, &error.error);
    secret_value_unref(value);
    if (changed) changed = secret_item_set_attributes_sync(item, schema(), attributes.table, nullptr, &error.error);
    if (!changed) return statusOf(error.error);
  }
  return SecureItemStatus::success;
}

std::int32_t SecretServiceStore::remove(const SecureItemQuery& query) {
  std::lock_guard guard(mutex_);
  Attributes attributes(query);
  Error error;
  gboolean removed = secret_service_clear_sync(connection_->service, schema(), attributes.table, nullptr, &error.error);
  if (error.error) return statusOf(error.error);
  return removed ? SecureItemStatus::success : SecureItemStatus::notFound;
}

}  // namespace Tandry
