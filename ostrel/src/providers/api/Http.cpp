#include "providers/api/Http.hpp"

#include "util/Json.hpp"
#include "util/Text.hpp"

#include <curl/curl.h>

#include <thread>

namespace ostrel::providers::api {

struct HttpExchange::State {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<HttpItem> items;
  bool abandoned = false;

  // Touched only by the transfer thread.
  long status = 0;
  std::optional<std::string> retryAfter;
  bool headSent = false;
  bool failed = false;
  std::string pending;
  std::string body;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

  void push(HttpItem item) {
    {
      std::lock_guard hold(lock);
      items.push_back(std::move(item));
    }
    changed.notify_all();
  }
  bool gone() {
    std::lock_guard hold(lock);
    return abandoned;
  }
};

namespace {

void globalInit() {
  static bool done = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)done;
}

std::string lower(std::string text) {
  for (auto& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* state = static_cast<HttpExchange::State*>(user);
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.starts_with("HTTP/")) {
    auto space = line.find(' ');
    state->status = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
    state->retryAfter.reset();
  } else if (line.empty()) {
    if (state->status >= 200 && !state->headSent) {
      state->headSent = true;
      state->push(HttpItem{HttpItem::Kind::head, state->status, state->retryAfter, {}});
    }
  } else if (auto colon = line.find(':'); colon != std::string::npos) {
    if (lower(line.substr(0, colon)) == "retry-after") state->retryAfter = line.substr(colon + 1);
  }
  return size * count;
}

bool sendLine(HttpExchange::State* state, std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!util::validUtf8(line)) {
    state->failed = true;
    state->push(HttpItem{HttpItem::Kind::broken, 0, {}, "the answer was not UTF-8 text"});
    return false;
  }
  state->push(HttpItem{HttpItem::Kind::line, 0, {}, std::string(line)});
  return true;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* state = static_cast<HttpExchange::State*>(user);
  std::size_t n = size * count;
  if (state->gone()) return 0;
  if (state->status != 200) {
    state->body.append(data, n);
    return n;
  }
  state->pending.append(data, n);
  std::size_t start = 0;
  while (true) {
    auto end = state->pending.find('\n', start);
    if (end == std::string::npos) break;
    if (!sendLine(state, std::string_view(state->pending).substr(start, end - start))) return 0;
    start = end + 1;
  }
  state->pending.erase(0, start);
  return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* state = static_cast<HttpExchange::State*>(user);
  if (state->gone()) return 1;
  if (!state->headSent && std::chrono::steady_clock::now() - state->started > headLimit) return 1;
  return 0;
}

}  // namespace

std::shared_ptr<HttpExchange> HttpExchange::start(HttpRequest request) {
  globalInit();
  auto exchange = std::make_shared<HttpExchange>();
  exchange->state_ = std::make_shared<State>();
  std::thread([state = exchange->state_, request = std::move(request)] {
    CURL* curl = curl_easy_init();
    char error[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = nullptr;
    for (const auto& header : request.headers) headers = curl_slist_append(headers, header.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, state.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, state.get());
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, state.get());
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    if (request.overall) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.overall->count()));
    if (request.method == "POST") {
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    CURLcode code = curl_easy_perform(curl);
    if (!state->failed && !state->gone()) {
      std::string why = error[0] ? std::string(error) : std::string(curl_easy_strerror(code));
      if (code == CURLE_ABORTED_BY_CALLBACK && !state->headSent) why = "no answer came within 600 seconds";
      if (!state->headSent) {
        state->push(HttpItem{HttpItem::Kind::unreachable, 0, {}, code == CURLE_OK ? "no response" : why});
      } else if (code != CURLE_OK) {
        state->push(HttpItem{HttpItem::Kind::broken, 0, {}, why});
      } else if (state->status != 200) {
        state->push(HttpItem{
            HttpItem::Kind::body, state->status, {}, util::validUtf8(state->body) ? state->body : std::string()});
      } else if (!state->pending.empty()) {
        sendLine(state.get(), state->pending);
      }
    }
    state->push(HttpItem{HttpItem::Kind::end, 0, {}, {}});
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
  }).detach();
  return exchange;
}

std::optional<HttpItem> HttpExchange::next(std::chrono::milliseconds timeout) {
  std::unique_lock hold(state_->lock);
  if (!state_->changed.wait_for(hold, timeout, [&] { return !state_->items.empty(); })) return std::nullopt;
  HttpItem item = std::move(state_->items.front());
  state_->items.pop_front();
  return item;
}

void HttpExchange::abandon() {
  std::lock_guard hold(state_->lock);
  state_->abandoned = true;
}

HttpExchange::~HttpExchange() {
  if (state_) abandon();
}

}  // namespace ostrel::providers::api
