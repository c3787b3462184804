#include "record/Record.hpp"

#include "util/Json.hpp"
#include "util/JsonLine.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <limits>

namespace ostrel::record {

using util::Json;
using util::JsonLine;

namespace {

bool hexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string limitJson(const Limit& limit) {
  JsonLine line;
  if (limit.resetsAt) line.number("resetsAt", *limit.resetsAt);
  line.text("message", limit.message);
  return line.finish();
}

std::string usageJson(const Usage& usage) {
  return JsonLine().number("input", usage.input).number("output", usage.output).number("cached", usage.cached).finish();
}

std::string toolsJson(const std::vector<ToolUse>& uses) {
  std::string out = "[";
  for (std::size_t i = 0; i < uses.size(); ++i) {
    if (i) out += ',';
    const auto& use = uses[i];
    JsonLine line;
    line.text("name", use.name).text("input", use.input).boolean("failed", use.failed).boolean("denied", use.denied);
    if (use.helper)
      line.raw("helper", JsonLine().text("model", use.helper->model).text("report", use.helper->report).finish());
    out += line.finish();
  }
  out += ']';
  return out;
}

// Readers of one member; a false return refuses the line.
using Object = Json::object_t;

const Json* member(const Object& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &it->second;
}

bool text(const Object& o, const char* key, std::string& out) {
  const Json* v = member(o, key);
  if (!v || !v->is_string()) return false;
  out = v->get<std::string>();
  return true;
}

// Optional text where null counts as absent.
bool optionalText(const Object& o, const char* key, std::optional<std::string>& out) {
  const Json* v = member(o, key);
  if (!v || v->is_null()) return true;
  if (!v->is_string()) return false;
  out = v->get<std::string>();
  return true;
}

bool flag(const Object& o, const char* key, bool& out) {
  const Json* v = member(o, key);
  if (!v) return true;
  if (!v->is_boolean()) return false;
  out = v->get<bool>();
  return true;
}

bool unsignedValue(const Json& v, std::uint64_t max, std::uint64_t& out) {
  if (v.is_number_unsigned()) {
    out = v.get<std::uint64_t>();
  } else if (v.is_number_integer()) {
    auto value = v.get<std::int64_t>();
    if (value < 0) return false;
    out = static_cast<std::uint64_t>(value);
  } else {
    return false;
  }
  return out <= max;
}

bool u64(const Object& o, const char* key, std::uint64_t& out) {
  const Json* v = member(o, key);
  return v && unsignedValue(*v, std::numeric_limits<std::uint64_t>::max(), out);
}

bool u32(const Object& o, const char* key, std::uint32_t& out) {
  const Json* v = member(o, key);
  std::uint64_t value = 0;
  if (!v || !unsignedValue(*v, std::numeric_limits<std::uint32_t>::max(), value)) return false;
  out = static_cast<std::uint32_t>(value);
  return true;
}

bool texts(const Object& o, const char* key, bool required, std::vector<std::string>& out) {
  const Json* v = member(o, key);
  if (!v) return !required;
  if (!v->is_array()) return false;
  for (const auto& item : *v) {
    if (!item.is_string()) return false;
    out.push_back(item.get<std::string>());
  }
  return true;
}

bool readLimit(const Json& v, Limit& out) {
  if (!v.is_object()) return false;
  const auto& o = v.get_ref<const Object&>();
  if (const Json* r = member(o, "resetsAt"); r && !r->is_null()) {
    std::uint64_t value = 0;
    if (!unsignedValue(*r, std::numeric_limits<std::uint64_t>::max(), value)) return false;
    out.resetsAt = value;
  }
  return text(o, "message", out.message);
}

bool readUsage(const Json& v, Usage& out) {
  if (!v.is_object()) return false;
  const auto& o = v.get_ref<const Object&>();
  return u64(o, "input", out.input) && u64(o, "output", out.output) && u64(o, "cached", out.cached);
}

bool readToolUse(const Json& v, ToolUse& out) {
  if (!v.is_object()) return false;
  const auto& o = v.get_ref<const Object&>();
  if (!text(o, "name", out.name) || !text(o, "input", out.input) || !flag(o, "failed", out.failed) ||
      !flag(o, "denied", out.denied))
    return false;
  if (const Json* h = member(o, "helper"); h && !h->is_null()) {
    if (!h->is_object()) return false;
    HelperUse helper;
    const auto& ho = h->get_ref<const Object&>();
    if (!text(ho, "model", helper.model) || !text(ho, "report", helper.report)) return false;
    out.helper = std::move(helper);
  }
  return true;
}

std::optional<Line> readHead(const Object& o) {
  Head head;
  if (!text(o, "id", head.id) || !text(o, "folder", head.folder) || !texts(o, "chain", true, head.chain) ||
      !texts(o, "helpers", false, head.helpers) || !flag(o, "confirm", head.confirm) ||
      !flag(o, "network", head.network) || !optionalText(o, "instructions", head.instructions) ||
      !u64(o, "created", head.created))
    return std::nullopt;
  return head;
}

std::optional<Line> readTurn(const Object& o) {
  Turn turn;
  if (!u32(o, "n", turn.n) || !text(o, "asked", turn.asked) || !text(o, "provider", turn.provider) ||
      !text(o, "model", turn.model) || !text(o, "text", turn.text) || !flag(o, "failed", turn.failed) ||
      !flag(o, "stopped", turn.stopped) || !flag(o, "continues", turn.continues) || !u64(o, "started", turn.started) ||
      !u32(o, "seconds", turn.seconds))
    return std::nullopt;
  if (const Json* tools = member(o, "tools")) {
    if (!tools->is_array()) return std::nullopt;
    for (const auto& item : *tools) {
      ToolUse use;
      if (!readToolUse(item, use)) return std::nullopt;
      turn.tools.push_back(std::move(use));
    }
  }
  if (const Json* l = member(o, "limit"); l && !l->is_null()) {
    Limit limit;
    if (!readLimit(*l, limit)) return std::nullopt;
    turn.limit = std::move(limit);
  }
  if (const Json* u = member(o, "usage"); u && !u->is_null()) {
    Usage usage;
    if (!readUsage(*u, usage)) return std::nullopt;
    turn.usage = usage;
  }
  return turn;
}

// Whether the file is empty or ends with a line feed.
bool endsWithNewline(int fd) {
  off_t size = ::lseek(fd, 0, SEEK_END);
  if (size <= 0) return true;
  char last = 0;
  return ::pread(fd, &last, 1, size - 1) != 1 || last == '\n';
}

}  // namespace

std::expected<void, Error> Record::repair(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
  if (fd < 0) return std::unexpected(Error::io(errno));
  bool ok = true;
  int e = 0;
  if (!endsWithNewline(fd)) {
    while (true) {
      ssize_t wrote = ::write(fd, "\n", 1);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote != 1) {
        ok = false;
        e = errno;
      }
      break;
    }
  }
  ::close(fd);
  if (!ok) return std::unexpected(Error::io(e ? e : EIO));
  return {};
}

std::expected<std::filesystem::path, Error> Record::file(const std::filesystem::path& dataDir, std::string_view id) {
  bool ok = id.size() == 36;
  for (std::size_t i = 0; ok && i < id.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    ok = dash ? id[i] == '-' : hexDigit(id[i]);
  }
  if (!ok) return std::unexpected(Error::message(util::quoted(id) + " is not a session"));
  return dataDir / "sessions" / (std::string(id) + ".jsonl");
}

std::expected<std::string, Error> encode(const Line& line) {
  if (const auto* head = std::get_if<Head>(&line)) {
    if (!util::validUtf8(head->folder))
      return std::unexpected(Error::message("path contains invalid UTF-8 characters"));
    JsonLine out;
    out.text("type", "session")
        .text("id", head->id)
        .text("folder", head->folder)
        .texts("chain", head->chain)
        .texts("helpers", head->helpers)
        .boolean("confirm", head->confirm)
        .boolean("network", head->network);
    if (head->instructions) out.text("instructions", *head->instructions);
    out.number("created", head->created);
    return out.finish();
  }
  if (const auto* turn = std::get_if<Turn>(&line)) {
    JsonLine out;
    out.text("type", "turn")
        .number("n", turn->n)
        .text("asked", turn->asked)
        .text("provider", turn->provider)
        .text("model", turn->model)
        .text("text", turn->text)
        .raw("tools", toolsJson(turn->tools))
        .boolean("failed", turn->failed)
        .boolean("stopped", turn->stopped);
    if (turn->limit) out.raw("limit", limitJson(*turn->limit));
    if (turn->usage) out.raw("usage", usageJson(*turn->usage));
    out.boolean("continues", turn->continues).number("started", turn->started).number("seconds", turn->seconds);
    return out.finish();
  }
  if (const auto* native = std::get_if<NativeLine>(&line))
    return JsonLine()
        .text("type", "native")
        .text("provider", native->provider)
        .text("id", native->id)
        .number("through", native->through)
        .finish();
  const auto& at = std::get<AtLine>(line);
  return JsonLine().text("type", "at").number("index", at.index).finish();
}

std::expected<void, Error> Record::add(const std::filesystem::path& path, const Line& line) {
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(Error::io(errno));
  auto encoded = encode(line);
  if (!encoded) {
    ::close(fd);
    return std::unexpected(encoded.error());
  }
  std::string buffer;
  // A line cut short by an earlier failed write is ended first, so this line is not glued to it.
  if (!endsWithNewline(fd)) buffer += '\n';
  buffer += *encoded;
  buffer += '\n';
  std::size_t done = 0;
  while (done < buffer.size()) {
    std::size_t chunk = std::min<std::size_t>(buffer.size() - done, INT_MAX);
    ssize_t wrote = ::write(fd, buffer.data() + done, chunk);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      return std::unexpected(Error::io(e));
    }
    if (wrote == 0) {
      ::close(fd);
      return std::unexpected(Error::message("failed to write whole buffer"));
    }
    done += static_cast<std::size_t>(wrote);
  }
  ::close(fd);
  return {};
}

std::optional<Line> decode(std::string_view text) {
  Json value;
  if (!util::parse(text, value, nullptr, true) || !value.is_object()) return std::nullopt;
  const auto& o = value.get_ref<const Object&>();
  std::string type;
  if (!record::text(o, "type", type)) return std::nullopt;
  if (type == "session") return readHead(o);
  if (type == "turn") return readTurn(o);
  if (type == "native") {
    NativeLine line;
    if (!record::text(o, "provider", line.provider) || !record::text(o, "id", line.id) ||
        !u32(o, "through", line.through))
      return std::nullopt;
    return line;
  }
  if (type == "at") {
    AtLine line;
    if (!u64(o, "index", line.index)) return std::nullopt;
    return line;
  }
  return std::nullopt;
}

Folded fold(std::string_view fileText) {
  Folded folded;
  std::size_t start = 0;
  while (start <= fileText.size()) {
    std::size_t end = fileText.find('\n', start);
    bool last = end == std::string_view::npos;
    std::string_view line = fileText.substr(start, last ? std::string_view::npos : end - start);
    if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t\r\n\f\v") != std::string_view::npos) {
      if (auto decoded = decode(line)) {
        if (auto* head = std::get_if<Head>(&*decoded))
          folded.head = std::move(*head);
        else if (auto* turn = std::get_if<Turn>(&*decoded))
          folded.turns.push_back(std::move(*turn));
        else if (auto* native = std::get_if<NativeLine>(&*decoded))
          folded.native[native->provider] = Native{native->id, native->through};
        else
          folded.at = std::get<AtLine>(*decoded).index;
      }
    }
    if (last) break;
    start = end + 1;
  }
  return folded;
}

Json turnJson(const Turn& turn) {
  Json tools = Json::array();
  for (const auto& use : turn.tools) {
    Json item{{"name", use.name}, {"input", use.input}, {"failed", use.failed}, {"denied", use.denied}};
    if (use.helper) item["helper"] = Json{{"model", use.helper->model}, {"report", use.helper->report}};
    tools.push_back(std::move(item));
  }
  Json out{{"n", turn.n},
           {"asked", turn.asked},
           {"provider", turn.provider},
           {"model", turn.model},
           {"text", turn.text},
           {"tools", std::move(tools)},
           {"failed", turn.failed},
           {"stopped", turn.stopped},
           {"continues", turn.continues},
           {"started", turn.started},
           {"seconds", turn.seconds}};
  if (turn.limit) {
    Json limit{{"message", turn.limit->message}};
    if (turn.limit->resetsAt) limit["resetsAt"] = *turn.limit->resetsAt;
    out["limit"] = std::move(limit);
  }
  if (turn.usage)
    out["usage"] = Json{{"input", turn.usage->input}, {"output", turn.usage->output}, {"cached", turn.usage->cached}};
  return out;
}

}  // namespace ostrel::record
