// Watches PipeWire's registry for audio nodes that come and go, and the "default"
// metadata for a new default input.
#include "PipeWire.hpp"

#include <cstring>
#include <cstdint>
#include <set>

#include "cv_capture.h"
#include "pipewire/PipeWireSupport.hpp"

// The watch's state, used by the loop's thread once it runs. `nodes` holds the ids already
// reported as audio nodes, because a removal brings nothing but an id.
struct cv_device_watch {
  cv_device_changed_fn changed = nullptr;
  void* context = nullptr;
  pw_thread_loop* loop = nullptr;
  pw_context* pwcontext = nullptr;
  pw_core* core = nullptr;
  pw_registry* registry = nullptr;
  pw_metadata* metadata = nullptr;
  spa_hook registryListener{}, metadataListener{};
  std::set<std::uint32_t> nodes;
};

namespace {

// The registry first announces what already exists, so `changed` is also called for each audio
// node present at the start, possibly before cv_device_watch_create has returned. It runs on the
// loop's thread.
void watch_global(void* data, uint32_t id, uint32_t, const char* type, uint32_t, const spa_dict* props) {
  auto* w = static_cast<cv_device_watch*>(data);
  if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0 && props != nullptr) {
    const char* cls = spa_dict_lookup(props, PW_KEY_MEDIA_CLASS);
    if (cls != nullptr && (std::strncmp(cls, "Audio/", 6) == 0 || std::strcmp(cls, "Stream/Output/Audio") == 0)) {
      w->nodes.insert(id);
      w->changed(w->context);
    }
  } else if (std::strcmp(type, PW_TYPE_INTERFACE_Metadata) == 0 && props != nullptr && w->metadata == nullptr) {
    const char* name = spa_dict_lookup(props, PW_KEY_METADATA_NAME);
    if (name == nullptr || std::strcmp(name, "default") != 0) return;
    w->metadata = static_cast<pw_metadata*>(
        pw_registry_bind(w->registry, id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, 0));
    static const pw_metadata_events events = [] {
      pw_metadata_events ev{};
      ev.version = PW_VERSION_METADATA_EVENTS;
      ev.property = [](void* d, uint32_t, const char* key, const char*, const char*) {
        auto* watch = static_cast<cv_device_watch*>(d);
        // The value is not looked at, so clearing the default is reported as well as replacing it.
        if (key != nullptr && std::strcmp(key, "default.audio.source") == 0) watch->changed(watch->context);
        return 0;
      };
      return ev;
    }();
    if (w->metadata != nullptr) pw_metadata_add_listener(w->metadata, &w->metadataListener, &events, w);
  }
}

// Ids of ports, clients and other globals were never inserted; erase returns 0 for them and
// nothing is reported.
void watch_global_remove(void* data, uint32_t id) {
  auto* w = static_cast<cv_device_watch*>(data);
  if (w->nodes.erase(id) != 0) w->changed(w->context);
}

}  // namespace

// Returns null on failure, with the reason in `status` when that is given. `context` is handed
// back to `changed` as it is and must stay usable until the watch is destroyed.
extern "C" cv_device_watch* cv_device_watch_create(cv_device_changed_fn changed, void* context, cv_status* status) {
  auto fail = [&](cv_status s) -> cv_device_watch* {
    if (status != nullptr) *status = s;
    return nullptr;
  };
  try {
    if (changed == nullptr) return fail(CV_ERR_ARGUMENT);
    cv::pipewire_init_once();
    auto* w = new cv_device_watch();
    w->changed = changed;
    w->context = context;
    w->loop = pw_thread_loop_new("cv-devices", nullptr);
    if (w->loop != nullptr) w->pwcontext = pw_context_new(pw_thread_loop_get_loop(w->loop), nullptr, 0);
    // A missing loop ends here too, since without it no context was made. The destroy call copes
    // with a half-built watch.
    if (w->pwcontext == nullptr || pw_thread_loop_start(w->loop) != 0) {
      cv_device_watch_destroy(w);
      return fail(CV_ERR_DEVICE);
    }
    // Held until the listener is in place, so no registry event is dispatched before it can be
    // received.
    pw_thread_loop_lock(w->loop);
    w->core = pw_context_connect(w->pwcontext, nullptr, 0);
    if (w->core != nullptr) {
      w->registry = pw_core_get_registry(w->core, PW_VERSION_REGISTRY, 0);
      static const pw_registry_events events = [] {
        pw_registry_events ev{};
        ev.version = PW_VERSION_REGISTRY_EVENTS;
        ev.global = watch_global;
        ev.global_remove = watch_global_remove;
        return ev;
      }();
      pw_registry_add_listener(w->registry, &w->registryListener, &events, w);
    }
    const bool ok = w->core != nullptr;
    pw_thread_loop_unlock(w->loop);
    // Checked after unlocking, because destroying the watch stops the loop's thread, which must
    // not happen with the lock held.
    if (!ok) {
      cv_device_watch_destroy(w);
      return fail(CV_ERR_DEVICE);
    }
    if (status != nullptr) *status = CV_OK;
    return w;
  } catch (...) {
    return fail(CV_ERR_IO);
  }
}

// Not to be called from `changed`: that runs on the loop's thread, and the stop below waits for
// this very thread to end. Once this returns, `changed` is not called again.
extern "C" void cv_device_watch_destroy(cv_device_watch* w) {
  try {
    if (w == nullptr) return;
    if (w->loop != nullptr) {
      pw_thread_loop_lock(w->loop);
      // The proxies belong to the core's connection and are destroyed while it still exists.
      if (w->metadata != nullptr) pw_proxy_destroy(reinterpret_cast<pw_proxy*>(w->metadata));
      if (w->registry != nullptr) pw_proxy_destroy(reinterpret_cast<pw_proxy*>(w->registry));
      if (w->core != nullptr) pw_core_disconnect(w->core);
      pw_thread_loop_unlock(w->loop);
      pw_thread_loop_stop(w->loop);
    }
    // The context goes after the thread has stopped using it and before the loop it was created
    // on.
    if (w->pwcontext != nullptr) pw_context_destroy(w->pwcontext);
    if (w->loop != nullptr) pw_thread_loop_destroy(w->loop);
    delete w;
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}
