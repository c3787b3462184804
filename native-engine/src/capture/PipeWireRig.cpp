// The input rig on PipeWire: a virtual source node whose input ports are linked from the
// member devices' capture ports and from other applications' output ports. Captures then
// record the node like any source. The node and its links belong to this connection and
// vanish with it.
#include <pipewire/pipewire.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cv_capture.h"
#include "output/PipeWireSupport.hpp"

namespace {

// A port as the registry announced it. `node` is the id of the owning node and `index` the port's
// place within that node, while `id` is the global id that links are made with.
struct PortInfo {
  std::uint32_t id = 0, node = 0, index = 0;
  bool output = false, monitor = false;
};
struct NodeInfo {
  std::uint32_t id = 0;
  std::string name, app, binary, mediaClass;
};

}  // namespace

// The callbacks on the loop's thread fill `nodes` and `ports`, and cv_rig_create reads them, so
// both are touched under the loop lock once the loop runs.
struct cv_rig {
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_registry* registry = nullptr;
  spa_hook registryListener{}, coreListener{};
  pw_proxy* node = nullptr;
  std::vector<pw_proxy*> links;
  std::map<std::uint32_t, NodeInfo> nodes;
  std::map<std::uint32_t, PortInfo> ports;
  int syncSeq = -1;
  bool synced = false;
  std::uint32_t channels = 0;

  // Asks the server to answer once it has handled everything sent before, so the events of earlier
  // requests have arrived when this returns true. Call it with the loop locked; the wait is given
  // a limit of three seconds.
  bool roundTrip() {
    synced = false;
    syncSeq = pw_core_sync(core, PW_ID_CORE, 0);
    return cv::wait_on_loop(loop, std::chrono::seconds(3), [&] { return synced; });
  }
  std::vector<PortInfo> portsOf(std::uint32_t nodeId, bool output) const {
    std::vector<PortInfo> out;
    for (const auto& [id, p] : ports)
      if (p.node == nodeId && p.output == output && !p.monitor) out.push_back(p);
    // The map is ordered by global id, which need not follow the port order; channels are matched
    // by position, so sort by index.
    std::sort(out.begin(), out.end(), [](const PortInfo& a, const PortInfo& b) { return a.index < b.index; });
    return out;
  }
  // With duplicate names the lowest id wins. The pointer leads into the map and dies when
  // on_global_remove erases the node, so use it before the next round trip.
  const NodeInfo* nodeNamed(const std::string& name) const {
    for (const auto& [id, n] : nodes)
      if (n.name == name) return &n;
    return nullptr;
  }
};

namespace {

// A missing property reads as an empty string, so callers can compare or copy the result without a
// null check.
const char* prop(const spa_dict* props, const char* key) {
  const char* v = props != nullptr ? spa_dict_lookup(props, key) : nullptr;
  return v != nullptr ? v : "";
}

void on_global(void* data, uint32_t id, uint32_t, const char* type, uint32_t, const spa_dict* props) {
  auto* r = static_cast<cv_rig*>(data);
  if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
    NodeInfo n;
    n.id = id;
    n.name = prop(props, PW_KEY_NODE_NAME);
    n.app = prop(props, PW_KEY_APP_NAME);
    n.binary = prop(props, PW_KEY_APP_PROCESS_BINARY);
    n.mediaClass = prop(props, PW_KEY_MEDIA_CLASS);
    r->nodes[id] = n;
  } else if (std::strcmp(type, PW_TYPE_INTERFACE_Port) == 0) {
    PortInfo p;
    p.id = id;
    // The ids come as decimal text; a missing one parses as 0.
    p.node = static_cast<std::uint32_t>(std::strtoul(prop(props, PW_KEY_NODE_ID), nullptr, 10));
    p.index = static_cast<std::uint32_t>(std::strtoul(prop(props, PW_KEY_PORT_ID), nullptr, 10));
    p.output = std::strcmp(prop(props, PW_KEY_PORT_DIRECTION), "out") == 0;
    p.monitor = std::strcmp(prop(props, PW_KEY_PORT_MONITOR), "true") == 0;
    r->ports[id] = p;
  }
}

void on_global_remove(void* data, uint32_t id) {
  auto* r = static_cast<cv_rig*>(data);
  // Only the id is given, not the type. Global ids are shared by all types, so at most one of the
  // two erases finds something.
  r->nodes.erase(id);
  r->ports.erase(id);
}

// Asks the server for a link between two ports, by global id. True means that the request was made
// and the proxy kept for cv_rig_destroy; the server handles it later, which the last round trip in
// cv_rig_create waits for.
bool link(cv_rig* r, std::uint32_t from, std::uint32_t to) {
  pw_properties* props = pw_properties_new(PW_KEY_LINK_OUTPUT_PORT, std::to_string(from).c_str(), PW_KEY_LINK_INPUT_PORT,
                                           std::to_string(to).c_str(), PW_KEY_OBJECT_LINGER, "false", nullptr);
  auto* proxy = static_cast<pw_proxy*>(
      pw_core_create_object(r->core, "link-factory", PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, &props->dict, 0));
  pw_properties_free(props);
  if (proxy == nullptr) return false;
  r->links.push_back(proxy);
  return true;
}

}  // namespace

extern "C" cv_rig* cv_rig_create(const char* uid, const char* const* members, uint32_t member_count,
                                 const char* const* const* apps, const uint32_t* app_name_counts, uint32_t app_count,
                                 cv_status* status) {
  // Call this with the loop unlocked: cv_rig_destroy stops the loop's thread, which could not
  // finish while the lock is held here. A partly built rig is fine, as destroy checks each member
  // for null.
  auto fail = [&](cv_rig* r, cv_status s) -> cv_rig* {
    if (r != nullptr) cv_rig_destroy(r);
    if (status != nullptr) *status = s;
    return nullptr;
  };
  if (uid == nullptr || (member_count == 0 && app_count == 0) || (member_count > 0 && members == nullptr) ||
      (app_count > 0 && (apps == nullptr || app_name_counts == nullptr)))
    return fail(nullptr, CV_ERR_ARGUMENT);
  for (std::uint32_t k = 0; k < app_count; ++k)
    if (app_name_counts[k] == 0 || apps[k] == nullptr) return fail(nullptr, CV_ERR_ARGUMENT);
  cv::pipewire_init_once();
  auto* r = new cv_rig();
  r->loop = pw_thread_loop_new("cv-rig", nullptr);
  if (r->loop != nullptr) r->context = pw_context_new(pw_thread_loop_get_loop(r->loop), nullptr, 0);
  // A failed loop leaves the context null too, so this one test covers both.
  if (r->context == nullptr || pw_thread_loop_start(r->loop) != 0) return fail(r, CV_ERR_DEVICE);
  pw_thread_loop_lock(r->loop);
  r->core = pw_context_connect(r->context, nullptr, 0);
  if (r->core == nullptr) {
    pw_thread_loop_unlock(r->loop);
    return fail(r, CV_ERR_DEVICE);
  }
  r->registry = pw_core_get_registry(r->core, PW_VERSION_REGISTRY, 0);
  // Static because a listener keeps a pointer to its event table, which must outlive this call.
  static const pw_registry_events registryEvents = [] {
    pw_registry_events ev{};
    ev.version = PW_VERSION_REGISTRY_EVENTS;
    ev.global = on_global;
    ev.global_remove = on_global_remove;
    return ev;
  }();
  static const pw_core_events coreEvents = [] {
    pw_core_events ev{};
    ev.version = PW_VERSION_CORE_EVENTS;
    ev.done = [](void* data, uint32_t id, int seq) {
      auto* rig = static_cast<cv_rig*>(data);
      // Only the answer to the latest sync counts; a late answer to an earlier one would end the
      // wait too soon.
      if (id == PW_ID_CORE && seq == rig->syncSeq) {
        rig->synced = true;
        pw_thread_loop_signal(rig->loop, false);
      }
    };
    return ev;
  }();
  // The loop has been locked since before the connection, so no global can be dispatched before
  // these listeners are in place.
  pw_registry_add_listener(r->registry, &r->registryListener, &registryEvents, r);
  pw_core_add_listener(r->core, &r->coreListener, &coreEvents, r);
  cv_status result = CV_OK;
  // The first round trip brings in the nodes and ports that exist now; the lookups below depend on
  // it.
  if (!r->roundTrip()) result = CV_ERR_DEVICE;

  // The sources of every channel, in order: the members' capture ports, then one group of
  // output ports per application.
  std::vector<std::vector<std::uint32_t>> feeds;
  for (std::uint32_t m = 0; m < member_count && result == CV_OK; ++m) {
    const NodeInfo* n = members[m] != nullptr ? r->nodeNamed(members[m]) : nullptr;
    if (n == nullptr) {
      result = CV_ERR_DEVICE;
      break;
    }
    // Each port becomes a channel of its own: members with 2 and 1 ports give feeds 0, 1 and 2.
    for (const auto& p : r->portsOf(n->id, true)) feeds.push_back({p.id});
  }
  for (std::uint32_t k = 0; k < app_count && result == CV_OK; ++k) {
    std::vector<std::uint32_t> group;
    for (const auto& [id, n] : r->nodes) {
      // Only playback streams count, so another kind of node with a matching name is not recorded.
      if (n.mediaClass != "Stream/Output/Audio") continue;
      for (std::uint32_t j = 0; j < app_name_counts[k]; ++j) {
        const char* want = apps[k][j];
        if (want != nullptr && (n.name == want || n.app == want || n.binary == want)) {
          // All ports of all matching streams go into one group and so into one channel, where
          // PipeWire mixes them. A stereo application therefore takes one channel, not two.
          for (const auto& p : r->portsOf(n.id, true)) group.push_back(p.id);
          // A node that matches several of the names must be added once, or its ports would be
          // linked twice.
          break;
        }
      }
    }
    // An application must have a stream with output ports at this moment; streams that appear
    // later are not linked.
    if (group.empty()) result = CV_ERR_DEVICE;
    feeds.push_back(group);
  }
  if (result == CV_OK && (feeds.empty() || feeds.size() > 64)) result = CV_ERR_DEVICE;
  if (result == CV_OK) {
    std::string positions = "[";
    // Three feeds give "[AUX0 AUX1 AUX2]", one position per channel, in the order of the feeds.
    for (std::size_t i = 0; i < feeds.size(); ++i) positions += (i ? " AUX" : "AUX") + std::to_string(i);
    positions += "]";
    pw_properties* props = pw_properties_new(
        "factory.name", "support.null-audio-sink", PW_KEY_MEDIA_CLASS, "Audio/Source/Virtual", PW_KEY_NODE_NAME, uid,
        PW_KEY_NODE_DESCRIPTION, "Corvane sources", PW_KEY_OBJECT_LINGER, "false", "audio.channels",
        std::to_string(feeds.size()).c_str(), "audio.position", positions.c_str(), "node.virtual", "true", nullptr);
    r->node = static_cast<pw_proxy*>(
        pw_core_create_object(r->core, "adapter", PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, &props->dict, 0));
    pw_properties_free(props);
    // The node and its ports must be in the maps before the lookup below. The second round trip
    // also collects what the server announces after answering the first.
    if (r->node == nullptr || !r->roundTrip() || !r->roundTrip()) result = CV_ERR_DEVICE;
  }
  if (result == CV_OK) {
    const NodeInfo* self = r->nodeNamed(uid);
    if (self == nullptr) {
      result = CV_ERR_DEVICE;
    } else {
      const auto inputs = r->portsOf(self->id, false);
      r->channels = static_cast<std::uint32_t>(r->portsOf(self->id, true).size());
      // Input i takes feeds[i], so the counts must agree; the loop below tests the result first
      // and never indexes past `inputs`.
      if (inputs.size() != feeds.size()) result = CV_ERR_DEVICE;
      for (std::size_t i = 0; i < feeds.size() && result == CV_OK; ++i)
        for (const std::uint32_t from : feeds[i])
          if (!link(r, from, inputs[i].id)) result = CV_ERR_DEVICE;
      // Waits until the server has handled the link requests before the rig is handed out.
      if (result == CV_OK && !r->roundTrip()) result = CV_ERR_DEVICE;
    }
  }
  pw_thread_loop_unlock(r->loop);
  if (result != CV_OK) return fail(r, result);
  if (status != nullptr) *status = CV_OK;
  return r;
}

extern "C" uint32_t cv_rig_channels(const cv_rig* r) { return r != nullptr ? r->channels : 0; }

// Also takes a rig that cv_rig_create gave up on halfway, so each member may still be null.
extern "C" void cv_rig_destroy(cv_rig* r) {
  if (r == nullptr) return;
  if (r->loop != nullptr) {
    pw_thread_loop_lock(r->loop);
    // Proxies belong to the core's connection, so they go before the disconnect, and under the
    // lock because the loop's thread is still running.
    for (auto* l : r->links) pw_proxy_destroy(l);
    if (r->node != nullptr) pw_proxy_destroy(r->node);
    if (r->registry != nullptr) pw_proxy_destroy(reinterpret_cast<pw_proxy*>(r->registry));
    if (r->core != nullptr) pw_core_disconnect(r->core);
    // Unlock before stopping: the stop joins the loop's thread, which needs the lock to leave its
    // loop.
    pw_thread_loop_unlock(r->loop);
    pw_thread_loop_stop(r->loop);
  }
  // The context uses the loop, so it is destroyed first.
  if (r->context != nullptr) pw_context_destroy(r->context);
  if (r->loop != nullptr) pw_thread_loop_destroy(r->loop);
  delete r;
}
