/*
 * Fetches one address by GET as a chain of separate curl transfers, one per redirect, and streams
 * the body of the last reply to the caller's sink. For each hop get fills a fresh Transfer and
 * hands its address to curl, whose header, body and progress callbacks leave their findings in it.
 * When curl_easy_perform returns, get reads those marks to tell a stop, a refusing sink and a slow
 * transfer apart, since curl reports them all as plain errors. text is get with a sink that
 * gathers a bounded string.
 */
#include "HubClient.hpp"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <memory>
#include <mutex>

#include "Curl.hpp"

namespace StudioAudio::Models {

namespace hub_client_detail {

// The state of one hop, shared by get and the three callbacks. The pointers borrow get's arguments
// and the client's members, so it must not outlive the call. get fills the first four members by
// position, so their order matters.
struct Transfer {
  const HubClient::Sink* sink = nullptr;
  const std::stop_token* stop = nullptr;
  const std::function<void()>* tick = nullptr;
  CURL* curl = nullptr;
  std::string commit;
  bool refused = false;
  bool slow = false;
  long status = 0;
  // The last time bytes came, for ending a transfer that stalls (curl's own low-speed check
  // averages over several seconds more than asked).
  std::chrono::seconds stall{};
  // Starts below any real count, so the first progress call counts as movement even with 0 bytes
  // received.
  curl_off_t seen = -1;
  std::chrono::steady_clock::time_point moved;
  // The floor rate's window: when it began and the bytes there were then.
  std::int64_t slowest = 0;
  std::chrono::milliseconds slowFor{};
  std::chrono::steady_clock::time_point windowFrom;
  curl_off_t windowBytes = 0;
};

// curl passes one header line at a time, without a terminating zero. The name is matched in any
// case, so "X-Repo-Commit: abc\r\n" yields "abc". Returning anything but the full length would
// make curl abort the transfer.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  constexpr std::string_view name = "x-repo-commit:";
  if (line.size() > name.size() &&
      std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
    std::string_view value = line.substr(name.size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) value.remove_suffix(1);
    transfer.commit = value;
  }
  return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  // Headers come before the body, so the status is known by the first piece. It stays 0 when no
  // body arrives, which get relies on after the transfer.
  if (transfer.status == 0) curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &transfer.status);
  // The body of a redirect is not the file.
  if (transfer.status >= 300 && transfer.status < 400) return size * count;
  if (!(*transfer.sink)(transfer.status, {data, size * count})) {
    // Marked before failing, because curl will report no more than a write error.
    transfer.refused = true;
    return CURL_WRITEFUNC_ERROR;
  }
  return size * count;
}

// curl calls this often while data moves and about once a second when nothing does, so a stop or a
// limit is noticed on a silent connection too. A nonzero result aborts the transfer.
int onProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (transfer.stop->stop_requested()) return 1;
  const auto now = std::chrono::steady_clock::now();
  // Measured over the time that really passed, as the call may come late: with a floor of 1000
  // bytes a second and a window that closes after 61 seconds, 60000 bytes are too few and 61000
  // are enough.
  if (transfer.slowest > 0 && now - transfer.windowFrom >= transfer.slowFor) {
    const double seconds = std::chrono::duration<double>(now - transfer.windowFrom).count();
    if (static_cast<double>(received - transfer.windowBytes) < static_cast<double>(transfer.slowest) * seconds) {
      transfer.slow = true;
      return 1;
    }
    // Each window counts afresh, so a fast beginning cannot make up for a crawl later on.
    transfer.windowFrom = now;
    transfer.windowBytes = received;
  }
  if (received != transfer.seen) {
    transfer.seen = received;
    transfer.moved = now;
  } else if (now - transfer.moved > transfer.stall) {
    // No mark is left for a stall, so get reports it as unreachable.
    return 1;
  }
  if (*transfer.tick) (*transfer.tick)();
  return 0;
}

// curl's global setup must come before any handle is used; call_once also makes clients
// constructed at the same time wait until it is done.
void initialise() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace hub_client_detail

HubClient::HubClient(Limits limits, std::stop_token stop, std::function<void()> tick)
    : limits_(limits), stop_(std::move(stop)), tick_(std::move(tick)) {
  hub_client_detail::initialise();
}

// The address is split by curl's own parser, so the host judged here is read the way the transfer
// will read it. An address that does not parse, or has no scheme, is not allowed.
bool HubClient::allowed(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  char* scheme = nullptr;
  char* host = nullptr;
  const bool read = curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                    curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK;
  // Copied before the parts are freed. If one part could not be read, both texts are empty and the
  // address fails the checks below.
  const std::string schemeText = read ? scheme : "", hostText = read ? host : "";
  curl_free(scheme);
  curl_free(host);
  if (schemeText == "https") return true;
  // The whole host is compared, so a longer name that merely begins with localhost fails. curl
  // keeps the brackets around an IPv6 host.
  return schemeText == "http" && (hostText == "127.0.0.1" || hostText == "localhost" || hostText == "[::1]");
}

// An HTTP error such as 404 comes back as a Reply, not a Failure, and its body goes to the sink
// with that status. A sink that stores a file must therefore look at the status first.
std::expected<HubClient::Reply, HubClient::Failure> HubClient::get(const std::string& start, std::int64_t from,
                                                                  const Sink& sink) const {
  using namespace hub_client_detail;
  std::string url = start;
  std::string commit;  // the hub names it on its redirect to the file's store
  // Six requests at most, so five redirects are followed; if the sixth reply redirects as well,
  // the result is Failure::address.
  for (int hop = 0; hop < 6; ++hop) {
    // Checked on every hop, since a redirect's target is chosen by the server and not by the
    // caller.
    if (!allowed(url)) return std::unexpected(Failure::address);
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return std::unexpected(Failure::unreachable);
    Transfer transfer{&sink, &stop_, &tick_, curl.get()};
    transfer.stall = limits_.stall;
    transfer.slowest = limits_.slowest;
    transfer.slowFor = limits_.slowFor;
    // Both clocks start before connecting, so the first floor window includes the time the
    // connection takes.
    transfer.windowFrom = transfer.moved = std::chrono::steady_clock::now();
    const std::string range = std::to_string(from) + "-";
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    // If curl followed redirects itself, their targets would bypass allowed.
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "Corvane/1.0");
    // Keeps curl from using signals for its timeouts, which does not work well in a program with
    // several threads.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits_.connect.count()));
    // From 1000 the range is "1000-", that byte to the end. A server may ignore it and send the
    // whole file with 200 instead of 206, which the sink can tell by the status.
    if (from > 0) curl_easy_setopt(curl.get(), CURLOPT_RANGE, range.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
    // Progress calls are off by default; without this line neither the stop, the stall limit, the
    // floor nor the tick would work.
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &transfer);
    const CURLcode result = curl_easy_perform(curl.get());
    // Kept across hops, so a commit named on a redirect survives a last reply that does not name
    // one.
    if (!transfer.commit.empty()) commit = transfer.commit;
    // The specific causes go before curl's own result; tested after it, each would pass for
    // unreachable. A stop wins even over a transfer that has just completed.
    if (stop_.stop_requested()) return std::unexpected(Failure::cancelled);
    if (transfer.refused) return std::unexpected(Failure::refusedBody);
    if (transfer.slow) return std::unexpected(Failure::tooSlow);
    if (result != CURLE_OK) return std::unexpected(Failure::unreachable);
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status >= 300 && status < 400) {
      char* location = nullptr;
      // curl gives the target as an absolute address even if the Location header was relative.
      // Without that header, as with a 304, the reply itself is the answer.
      curl_easy_getinfo(curl.get(), CURLINFO_REDIRECT_URL, &location);
      if (!location) return Reply{status, commit};
      url = location;
      continue;
    }
    // A reply without a body never reached the sink; it still learns the status.
    if (transfer.status == 0 && !sink(status, {})) return std::unexpected(Failure::refusedBody);
    return Reply{status, commit};
  }
  return std::unexpected(Failure::address);
}

std::expected<std::pair<HubClient::Reply, std::string>, HubClient::Failure> HubClient::text(const std::string& url,
                                                                                         std::size_t limit) const {
  std::string body;
  // A piece that would exceed the limit is refused before it is appended, so a long body fails
  // with refusedBody and is never cut short. The status is ignored here: an error page is returned
  // as text too.
  auto reply = get(url, 0, [&](long, std::span<const char> bytes) {
    if (body.size() + bytes.size() > limit) return false;
    body.append(bytes.data(), bytes.size());
    return true;
  });
  if (!reply) return std::unexpected(reply.error());
  return std::pair{*reply, std::move(body)};
}

}  // namespace StudioAudio::Models
