// The input rig on PipeWire: a virtual source node (an adapter over a null sink) with one
// channel per rig channel, AUX0, AUX1, ... Each member device's capture ports are linked,
// one to one in port order, into the node's next input ports. Every application is folded
// down to one channel by a small filter of ours (each stream's channels averaged, the
// streams summed, as the server would mix them), whose output is linked into the node's
// next input port: a plain link would sum an application's channels instead. Captures
// then record the node like any source. The node, the filter and the links belong to
// this connection; they are destroyed with the rig and vanish if the process dies.
#include "PipeWire.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cv_capture.h"
#include "pipewire/PipeWireSupport.hpp"

namespace {

// Every wait of the rig (a round trip, ports appearing, links appearing) ends by then.
constexpr std::chrono::seconds kWait{3};

// A port as the registry announced it. index is its number within its node and gives the channel
// order; id is the global id that links are made from.
struct PortInfo {
  std::uint32_t id = 0, node = 0, index = 0;
  bool output = false, monitor = false;
  std::string name, channel;
};
// What a node can be found by. Properties the server did not send are stored as empty strings, not
// left out.
struct NodeInfo {
  std::uint32_t id = 0;
  std::string name, app, binary, appId, mediaClass;
};

// One input port of the fold-down filter and its weight in its application's channel.
struct FoldInput {
  // Handle returned by pw_filter_add_port; the filter owns it, so it is dead once the filter is
  // destroyed.
  void* port = nullptr;
  float weight = 0;
};
// One application's mono channel: its output port and the inputs summed into it, across all of
// that application's streams.
struct FoldOutput {
  void* port = nullptr;
  std::vector<FoldInput> inputs;
};

}  // namespace

// State shared between the loop thread, whose registry and core callbacks fill the maps and flags,
// and the calling thread, which reads them under the loop's lock. A wait releases that lock, so
// the maps can change during one. The real-time cycle takes no lock and therefore touches only
// folds.
struct cv_rig {
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_registry* registry = nullptr;
  spa_hook registryListener{}, coreListener{}, filterListener{};
  pw_proxy* node = nullptr;
  pw_filter* filter = nullptr;
  // The ports in here were added to the filter in the same order, one FoldOutput per application.
  std::vector<FoldOutput> folds;  // fixed before the filter connects; read by its process
  std::vector<pw_proxy*> links;
  // The pairs asked for so far. Creation is complete when each of them also appears as a value in
  // linkGlobals.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> wanted;  // (output port, input port)
  std::map<std::uint32_t, NodeInfo> nodes;
  std::map<std::uint32_t, PortInfo> ports;
  std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> linkGlobals;
  // Sequence number of the latest sync; a done event carrying another number is ignored.
  int syncSeq = -1;
  bool synced = false;
  bool failed = false;  // the server refused one of our objects
  // Registry id of the rig's own node, set by the creation wait once the node is found by name; 0
  // until then.
  std::uint32_t selfId = 0;

  // Sends a sync and waits for its answer. The server handles requests in order, so whatever it
  // sent for earlier requests has been delivered by then. The caller must hold the loop's lock: it
  // also keeps the done callback from running before syncSeq is stored.
  bool roundTrip() {
    synced = false;
    syncSeq = pw_core_sync(core, PW_ID_CORE, 0);
    return cv::wait_on_loop(loop, kWait, [&] { return synced || failed; }) && !failed;
  }
  // Waits with the lock held for a condition over the maps, and gives up early once the server
  // reports an error. failed is never cleared, so after one error each later wait returns false at
  // once.
  bool waitFor(const std::function<bool()>& done) {
    return cv::wait_on_loop(loop, kWait, [&] { return failed || done(); }) && !failed;
  }
  std::vector<PortInfo> portsOf(std::uint32_t nodeId, bool output) const {
    std::vector<PortInfo> out;
    for (const auto& [id, p] : ports)
      if (p.node == nodeId && p.output == output) out.push_back(p);
    // The map runs in order of global id, which need not be the channel order, so the ports are
    // sorted by their number in the node.
    std::sort(out.begin(), out.end(), [](const PortInfo& a, const PortInfo& b) { return a.index < b.index; });
    return out;
  }
  // A node's capture channels: those of its output ports that carry them.
  std::vector<PortInfo> captureOf(const NodeInfo& n) const {
    auto out = portsOf(n.id, true);
    std::erase_if(out, [&](const PortInfo& p) { return !cv::is_capture_port(n.mediaClass, p.monitor); });
    return out;
  }
  // The first match in id order wins when nodes share a name. The pointer leads into the map and
  // holds until that node is removed, which can happen whenever a wait lets go of the lock.
  const NodeInfo* nodeNamed(const std::string& name) const {
    for (const auto& [id, n] : nodes)
      if (n.name == name) return &n;
    return nullptr;
  }
  // The rig node's port of channel AUXi in one direction, by its channel name.
  const PortInfo* selfPort(std::size_t channel, bool output) const {
    const std::string want = "AUX" + std::to_string(channel);
    for (const auto& [id, p] : ports)
      if (p.node == selfId && p.output == output && p.channel == want) return &p;
    return nullptr;
  }
  const PortInfo* portNamed(std::uint32_t nodeId, const std::string& name) const {
    for (const auto& [id, p] : ports)
      if (p.node == nodeId && p.name == name) return &p;
    return nullptr;
  }
};

namespace {

const char* rig_prop(const spa_dict* props, const char* key) {
  const char* v = props != nullptr ? spa_dict_lookup(props, key) : nullptr;
  return v != nullptr ? v : "";
}

// A missing or non-numeric property reads as 0.
std::uint32_t number(const spa_dict* props, const char* key) {
  return static_cast<std::uint32_t>(std::strtoul(rig_prop(props, key), nullptr, 10));
}

// Runs on the loop thread for each global, both those that existed at connect time and later ones.
// It files the object by kind and signals the loop, so that a wait tests its condition again.
void rig_global(void* data, uint32_t id, uint32_t, const char* type, uint32_t, const spa_dict* props) {
  auto* r = static_cast<cv_rig*>(data);
  if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
    NodeInfo n;
    n.id = id;
    n.name = rig_prop(props, PW_KEY_NODE_NAME);
    n.app = rig_prop(props, PW_KEY_APP_NAME);
    n.binary = rig_prop(props, PW_KEY_APP_PROCESS_BINARY);
    n.appId = rig_prop(props, PW_KEY_APP_ID);
    n.mediaClass = rig_prop(props, PW_KEY_MEDIA_CLASS);
    r->nodes[id] = n;
  } else if (std::strcmp(type, PW_TYPE_INTERFACE_Port) == 0) {
    PortInfo p;
    p.id = id;
    p.node = number(props, PW_KEY_NODE_ID);
    p.index = number(props, PW_KEY_PORT_ID);
    p.output = std::strcmp(rig_prop(props, PW_KEY_PORT_DIRECTION), "out") == 0;
    p.monitor = std::strcmp(rig_prop(props, PW_KEY_PORT_MONITOR), "true") == 0;
    p.name = rig_prop(props, PW_KEY_PORT_NAME);
    p.channel = rig_prop(props, PW_KEY_AUDIO_CHANNEL);
    r->ports[id] = p;
  } else if (std::strcmp(type, PW_TYPE_INTERFACE_Link) == 0) {
    r->linkGlobals[id] = {number(props, PW_KEY_LINK_OUTPUT_PORT), number(props, PW_KEY_LINK_INPUT_PORT)};
  }
  pw_thread_loop_signal(r->loop, false);
}

// The event names only an id, not its kind, so all three maps are tried; erasing an absent key
// does nothing.
void rig_global_remove(void* data, uint32_t id) {
  auto* r = static_cast<cv_rig*>(data);
  r->nodes.erase(id);
  r->ports.erase(id);
  r->linkGlobals.erase(id);
  pw_thread_loop_signal(r->loop, false);
}

// Asks the server for a link between two ports, given by global id. True means only that the
// request went out: a refusal arrives later as a core error, and success as a new entry in
// linkGlobals. The proxy is kept so that destroy can take the link down.
bool link(cv_rig* r, std::uint32_t from, std::uint32_t to) {
  pw_properties* props =
      pw_properties_new(PW_KEY_LINK_OUTPUT_PORT, std::to_string(from).c_str(), PW_KEY_LINK_INPUT_PORT,
                        std::to_string(to).c_str(), PW_KEY_OBJECT_LINGER, "false", nullptr);
  auto* proxy = static_cast<pw_proxy*>(
      pw_core_create_object(r->core, "link-factory", PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, &props->dict, 0));
  // Creating the object only reads the dictionary, so the properties remain ours to free.
  pw_properties_free(props);
  if (proxy == nullptr) return false;
  r->links.push_back(proxy);
  r->wanted.emplace_back(from, to);
  return true;
}

// The fold-down's real-time cycle: each output is the weighted sum of its inputs.
void fold_process(void* data, spa_io_position* position) {
  auto* r = static_cast<cv_rig*>(data);
  const std::uint32_t n = position != nullptr ? static_cast<std::uint32_t>(position->clock.duration) : 0;
  // Without a position, or with a cycle of zero frames, there is nothing to fill.
  if (n == 0) return;
  for (const FoldOutput& o : r->folds) {
    auto* out = static_cast<float*>(pw_filter_get_dsp_buffer(o.port, n));
    if (out == nullptr) continue;
    // The inputs are added on top, so the buffer must start at zero; with no input delivering, the
    // output is then silence instead of old samples.
    std::fill(out, out + n, 0.0f);
    for (const FoldInput& in : o.inputs) {
      const auto* s = static_cast<const float*>(pw_filter_get_dsp_buffer(in.port, n));
      // No buffer in this cycle, as for a port without a link: the input adds nothing and the
      // others still count.
      if (s == nullptr) continue;
      for (std::uint32_t i = 0; i < n; ++i) out[i] += in.weight * s[i];
    }
  }
}

// The port name ties the two passes over appStreams together: one creates the ports, the other
// looks them up to link them. k counts across all streams of the application, so with a stereo and
// a mono stream application 0 gets in_0_0, in_0_1 and in_0_2.
std::string fold_input_name(std::size_t app, std::size_t k) {
  return "in_" + std::to_string(app) + "_" + std::to_string(k);
}
std::string fold_output_name(std::size_t app) { return "out_" + std::to_string(app); }

}  // namespace

// Builds the rig in stages, each of which needs the one before: connect, learn what exists, pick
// the ports, make the node, make the filter, then link. The loop's lock is held from the
// connection to the end, apart from the waits. A stage that fails sets result, the later ones are
// skipped, and the half-built rig is destroyed at the bottom.
extern "C" cv_rig* cv_rig_create(const char* uid, const char* const* members, uint32_t member_count,
                                 const char* const* const* apps, const uint32_t* app_name_counts, uint32_t app_count,
                                 cv_status* status) {
  try {
    // Must be called with the loop's lock released, because cv_rig_destroy takes it and then stops
    // the loop's thread.
    auto fail = [&](cv_rig* r, cv_status s) -> cv_rig* {
      if (r != nullptr) cv_rig_destroy(r);
      if (status != nullptr) *status = s;
      return nullptr;
    };
    if (uid == nullptr || *uid == 0 || (member_count == 0 && app_count == 0) ||
        (member_count > 0 && members == nullptr) || (app_count > 0 && (apps == nullptr || app_name_counts == nullptr)))
      return fail(nullptr, CV_ERR_ARGUMENT);
    // An application needs at least one name to be matched by. Null entries within its list are
    // tolerated and skipped during matching.
    for (std::uint32_t k = 0; k < app_count; ++k)
      if (app_name_counts[k] == 0 || apps[k] == nullptr) return fail(nullptr, CV_ERR_ARGUMENT);
    cv::pipewire_init_once();
    auto* r = new cv_rig();
    r->loop = pw_thread_loop_new("cv-rig", nullptr);
    if (r->loop != nullptr) r->context = pw_context_new(pw_thread_loop_get_loop(r->loop), nullptr, 0);
    // If the loop could not be made, context is still null, so the first test also keeps a null
    // loop from being started.
    if (r->context == nullptr || pw_thread_loop_start(r->loop) != 0) return fail(r, CV_ERR_DEVICE);
    pw_thread_loop_lock(r->loop);
    r->core = pw_context_connect(r->context, nullptr, 0);
    if (r->core == nullptr) {
      pw_thread_loop_unlock(r->loop);
      return fail(r, CV_ERR_DEVICE);
    }
    r->registry = pw_core_get_registry(r->core, PW_VERSION_REGISTRY, 0);
    // Static because a listener keeps the pointer to its event table for as long as it is
    // registered.
    static const pw_registry_events registryEvents = [] {
      pw_registry_events ev{};
      ev.version = PW_VERSION_REGISTRY_EVENTS;
      ev.global = rig_global;
      ev.global_remove = rig_global_remove;
      return ev;
    }();
    static const pw_core_events coreEvents = [] {
      pw_core_events ev{};
      ev.version = PW_VERSION_CORE_EVENTS;
      ev.done = [](void* data, uint32_t id, int seq) {
        auto* rig = static_cast<cv_rig*>(data);
        if (id == PW_ID_CORE && seq == rig->syncSeq) {
          rig->synced = true;
          pw_thread_loop_signal(rig->loop, false);
        }
      };
      // An error on the core or on one of our objects (a refused link, node or filter).
      ev.error = [](void* data, uint32_t, int, int, const char*) {
        auto* rig = static_cast<cv_rig*>(data);
        rig->failed = true;
        pw_thread_loop_signal(rig->loop, false);
      };
      return ev;
    }();
    pw_registry_add_listener(r->registry, &r->registryListener, &registryEvents, r);
    pw_core_add_listener(r->core, &r->coreListener, &coreEvents, r);
    cv_status result = CV_OK;
    // After this round trip the maps hold the nodes and ports that existed when the rig connected;
    // the lookups below depend on that.
    if (!r->roundTrip()) result = CV_ERR_DEVICE;

    // The members' capture ports, one rig channel each, in member order.
    std::vector<std::uint32_t> memberPorts;
    for (std::uint32_t m = 0; m < member_count && result == CV_OK; ++m) {
      // A member that is null or not present fails the whole rig rather than leaving its channels
      // out.
      const NodeInfo* n = members[m] != nullptr ? r->nodeNamed(members[m]) : nullptr;
      if (n == nullptr) {
        result = CV_ERR_DEVICE;
        break;
      }
      for (const auto& p : r->captureOf(*n)) memberPorts.push_back(p.id);
    }
    // Every application: the output ports of each of its streams.
    std::vector<std::vector<std::vector<std::uint32_t>>> appStreams;
    for (std::uint32_t k = 0; k < app_count && result == CV_OK; ++k) {
      std::vector<std::vector<std::uint32_t>> streams;
      // A stream belongs to the application if any of its four identities equals any wanted name.
      for (const auto& [id, n] : r->nodes) {
        if (n.mediaClass != "Stream/Output/Audio") continue;
        for (std::uint32_t j = 0; j < app_name_counts[k]; ++j) {
          const char* want = apps[k][j];
          if (want != nullptr && (n.name == want || n.app == want || n.binary == want || n.appId == want)) {
            std::vector<std::uint32_t> group;
            for (const auto& p : r->captureOf(n)) group.push_back(p.id);
            if (!group.empty()) streams.push_back(std::move(group));
            // One match is enough. Without the break, a stream matching two of the names, say by
            // node name and by binary, would be added twice and sound twice as loud.
            break;
          }
        }
      }
      // An application without a playback stream that has ports fails the rig.
      if (streams.empty()) result = CV_ERR_DEVICE;
      appStreams.push_back(std::move(streams));
    }
    // A member takes as many channels as it has capture ports, an application exactly one: a
    // two-port microphone and two applications make 4. The total can be 0 when the members exist
    // but have no capture ports.
    const std::size_t total = memberPorts.size() + appStreams.size();
    if (result == CV_OK && (total == 0 || total > 64)) result = CV_ERR_DEVICE;

    // The rig node, and its ports once the server has made them (the adapter configures
    // them after the node appears).
    if (result == CV_OK) {
      // For three channels this gives [AUX0 AUX1 AUX2]. selfPort finds the ports by these names,
      // so the two must agree.
      std::string positions = "[";
      for (std::size_t i = 0; i < total; ++i) positions += (i ? " AUX" : "AUX") + std::to_string(i);
      positions += "]";
      pw_properties* props = pw_properties_new(
          "factory.name", "support.null-audio-sink", PW_KEY_MEDIA_CLASS, "Audio/Source/Virtual", PW_KEY_NODE_NAME, uid,
          PW_KEY_NODE_DESCRIPTION, "Corvane sources", PW_KEY_OBJECT_LINGER, "false", "audio.channels",
          std::to_string(total).c_str(), "audio.position", positions.c_str(), "node.virtual", "true",
          // Never the system's default source.
          PW_KEY_PRIORITY_SESSION, "-1000", nullptr);
      r->node = static_cast<pw_proxy*>(
          pw_core_create_object(r->core, "adapter", PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, &props->dict, 0));
      pw_properties_free(props);
      // Both directions are awaited for every channel: the links go into the input ports, and the
      // output ports are what cv_rig_channels counts.
      const bool ready = r->node != nullptr && r->waitFor([&] {
        const NodeInfo* self = r->nodeNamed(uid);
        if (self == nullptr) return false;
        r->selfId = self->id;
        for (std::size_t i = 0; i < total; ++i)
          if (r->selfPort(i, false) == nullptr || r->selfPort(i, true) == nullptr) return false;
        return true;
      });
      if (!ready) result = CV_ERR_DEVICE;
    }

    // The fold-down filter for the applications.
    if (result == CV_OK && !appStreams.empty()) {
      pw_properties* props =
          pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Filter", PW_KEY_MEDIA_ROLE, "DSP",
                            PW_KEY_NODE_NAME, (std::string(uid) + ".fold").c_str(), PW_KEY_NODE_DESCRIPTION,
                            "Corvane sources", PW_KEY_NODE_AUTOCONNECT, "false", nullptr);
      // The filter takes over the properties, so they are not freed here; the same goes for those
      // given to pw_filter_add_port.
      r->filter = pw_filter_new(r->core, "Corvane sources", props);
      static const pw_filter_events filterEvents = [] {
        pw_filter_events ev{};
        ev.version = PW_VERSION_FILTER_EVENTS;
        ev.process = fold_process;
        ev.state_changed = [](void* data, pw_filter_state, pw_filter_state, const char*) {
          pw_thread_loop_signal(static_cast<cv_rig*>(data)->loop, false);
        };
        return ev;
      }();
      std::size_t ports = 0;
      if (r->filter != nullptr) {
        pw_filter_add_listener(r->filter, &r->filterListener, &filterEvents, r);
        for (std::size_t k = 0; k < appStreams.size() && result == CV_OK; ++k) {
          FoldOutput o;
          std::size_t inputs = 0;
          for (const auto& stream : appStreams[k]) {
            for (std::size_t j = 0; j < stream.size(); ++j) {
              pw_properties* pp = pw_properties_new(PW_KEY_FORMAT_DSP, "32 bit float mono audio", PW_KEY_PORT_NAME,
                                                    fold_input_name(k, inputs++).c_str(), nullptr);
              void* port =
                  pw_filter_add_port(r->filter, PW_DIRECTION_INPUT, PW_FILTER_PORT_FLAG_MAP_BUFFERS, 0, pp, nullptr, 0);
              if (port == nullptr) result = CV_ERR_DEVICE;
              // The weights of one stream add up to 1, so its channels are averaged, while streams
              // are added unscaled. A stereo stream at 0.4 and 0.2 plus a mono stream at 0.3 give
              // 0.2 + 0.1 + 0.3 = 0.6.
              o.inputs.push_back({port, 1.0f / static_cast<float>(stream.size())});
            }
          }
          pw_properties* pp = pw_properties_new(PW_KEY_FORMAT_DSP, "32 bit float mono audio", PW_KEY_PORT_NAME,
                                                fold_output_name(k).c_str(), nullptr);
          o.port =
              pw_filter_add_port(r->filter, PW_DIRECTION_OUTPUT, PW_FILTER_PORT_FLAG_MAP_BUFFERS, 0, pp, nullptr, 0);
          if (o.port == nullptr) result = CV_ERR_DEVICE;
          // The application's inputs plus its one output; the wait below compares the sum with the
          // ports the registry shows.
          ports += inputs + 1;
          r->folds.push_back(std::move(o));
        }
      }
      // Connecting comes last: from then on the real-time cycle may read folds, which must no
      // longer change.
      if (r->filter == nullptr || result != CV_OK ||
          pw_filter_connect(r->filter, PW_FILTER_FLAG_RT_PROCESS, nullptr, 0) < 0) {
        result = CV_ERR_DEVICE;
      } else {
        const bool ready = r->waitFor([&] {
          const std::uint32_t id = pw_filter_get_node_id(r->filter);
          // The filter has no node id until the server has registered it.
          if (id == SPA_ID_INVALID) return false;
          std::size_t seen = 0;
          for (const auto& [pid, p] : r->ports) seen += p.node == id ? 1 : 0;
          return seen == ports;
        });
        if (!ready) result = CV_ERR_DEVICE;
      }
    }

    // The links: members straight into the node, applications through the fold-down.
    if (result == CV_OK) {
      // Channels are handed out in the order used for the total: the members' ports first, then
      // one per application.
      std::size_t channel = 0;
      for (const std::uint32_t from : memberPorts) {
        if (!link(r, from, r->selfPort(channel++, false)->id)) result = CV_ERR_DEVICE;
      }
      const std::uint32_t fold = r->filter != nullptr ? pw_filter_get_node_id(r->filter) : 0;
      for (std::size_t k = 0; k < appStreams.size() && result == CV_OK; ++k) {
        // Restarts for each application and runs on across its streams, as it did when the ports
        // were made; any other order would link a stream to the wrong weight.
        std::size_t inputs = 0;
        for (const auto& stream : appStreams[k])
          for (const std::uint32_t from : stream) {
            const PortInfo* to = r->portNamed(fold, fold_input_name(k, inputs++));
            if (to == nullptr || !link(r, from, to->id)) result = CV_ERR_DEVICE;
          }
        const PortInfo* out = r->portNamed(fold, fold_output_name(k));
        if (out == nullptr || !link(r, out->id, r->selfPort(channel++, false)->id)) result = CV_ERR_DEVICE;
      }
      const bool linked = result == CV_OK && r->waitFor([&] {
        // A link counts as made once the registry announces the same pair of ports.
        for (const auto& w : r->wanted) {
          bool found = false;
          for (const auto& [id, l] : r->linkGlobals) found = found || l == w;
          if (!found) return false;
        }
        return true;
      });
      if (!linked) result = CV_ERR_DEVICE;
    }
    pw_thread_loop_unlock(r->loop);
    if (result != CV_OK) return fail(r, result);
    if (status != nullptr) *status = CV_OK;
    return r;
  } catch (...) {
    if (status != nullptr) *status = CV_ERR_IO;
    return nullptr;
  }
}

// Counts the output ports the registry currently shows for the rig's node. The lock is needed
// because the loop thread may be changing the map. A null rig has 0 channels.
extern "C" uint32_t cv_rig_channels(const cv_rig* r) {
  try {
    if (r == nullptr || r->loop == nullptr) return 0;
    pw_thread_loop_lock(r->loop);
    std::uint32_t n = 0;
    for (const auto& [id, p] : r->ports) n += (p.node == r->selfId && p.output) ? 1 : 0;
    pw_thread_loop_unlock(r->loop);
    return n;
  } catch (...) {
    return 0;
  }
}

// Also cleans up a rig whose creation stopped halfway, hence the null checks. Objects living on
// the connection go first, then the connection, the thread, the context and the loop.
extern "C" void cv_rig_destroy(cv_rig* r) {
  try {
    if (r == nullptr) return;
    if (r->loop != nullptr) {
      pw_thread_loop_lock(r->loop);
      for (auto* l : r->links) pw_proxy_destroy(l);
      if (r->filter != nullptr) pw_filter_destroy(r->filter);
      if (r->node != nullptr) pw_proxy_destroy(r->node);
      if (r->registry != nullptr) pw_proxy_destroy(reinterpret_cast<pw_proxy*>(r->registry));
      if (r->core != nullptr) {
        // Let the server take the objects down before the connection goes.
        r->synced = false;
        r->syncSeq = pw_core_sync(r->core, PW_ID_CORE, 0);
        // The wait lets go of the lock so that the loop thread can receive the answer. It is
        // skipped in effect when the rig had already failed.
        cv::wait_on_loop(r->loop, kWait, [&] { return r->synced || r->failed; });
        pw_core_disconnect(r->core);
      }
      pw_thread_loop_unlock(r->loop);
      // Stopping joins the loop thread, which may itself need the lock, so the lock has to be
      // released first.
      pw_thread_loop_stop(r->loop);
    }
    if (r->context != nullptr) pw_context_destroy(r->context);
    if (r->loop != nullptr) pw_thread_loop_destroy(r->loop);
    // Last, because the callbacks were given this object as their data.
    delete r;
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}
