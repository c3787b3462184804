/*
 * Offers an agent two tools, web_search and web_fetch. call() reads the JSON arguments and hands
 * them to search() or fetch(), which await a blocking HTTPS request on a thread of its own, cut
 * the body back to whole characters, decode it strictly and reduce the HTML to plain text. An
 * address for web_fetch must first pass isAllowedPublicURL, which looks at its text, while
 * isPublicAddress judges addresses that are already resolved. Failures come back as results whose
 * second argument is true.
 */
#include "Producer/WebTools.hpp"

#include "HttpsFetch.hpp"
#include "JsonText.hpp"
#include "Producer/Promise.hpp"
#include "Producer/Texts.hpp"

#include <QStringDecoder>
#include <QUrlQuery>
#include <re2/re2.h>

#include <netdb.h>
#include <sys/socket.h>

#include <thread>

namespace Producer {

namespace {

using json::utf8;

// The first `count` characters (code points) of a text.
QString firstCharacters(const QString& text, qsizetype count) {
  qsizetype end = 0;
  while (end < text.size() && count > 0) {
    // A surrogate pair counts as one character but moves end by two units; a lone half moves it by
    // one. With count 1, a text that begins with an emoji gives end = 2.
    end += (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate()) ? 2 : 1;
    --count;
  }
  return text.left(end);
}

// Bytes cut at a limit end inside a character at most: cut back to the last whole one.
QByteArray wholeCharacters(QByteArray bytes) {
  qsizetype end = bytes.size();
  qsizetype start = end;
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(bytes[start - 1]) & 0xC0) == 0x80) --start;
  // Empty input, or nothing but continuation bytes: there is no lead byte to judge by, so the
  // bytes go back unchanged.
  if (start == 0) return bytes;
  unsigned char lead = static_cast<unsigned char>(bytes[start - 1]);
  // The lead byte tells how long the character should be. For a body ending in E2 80, need is 3
  // but two bytes are there, so both go; with E2 80 94 nothing is cut.
  qsizetype need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (end - (start - 1) < need) bytes.truncate(start - 1);
  return bytes;
}

QString strictUtf8(const QByteArray& bytes) {
  // Stateless makes an incomplete sequence at the end an error as well, which is why callers pass
  // the bytes through wholeCharacters first. One bad sequence anywhere gives a null string instead
  // of a text with replacement characters.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  return decoder.hasError() ? QString() : text;
}

// Runs a blocking fetch on a thread of its own and awaits it.
QCoro::Task<HttpsFetch> fetchApart(QUrl url, WebTools::Settings settings, qsizetype limit) {
  Promise<HttpsFetch> done;
  // The thread is detached, so it captures everything by value and uses nothing from this
  // coroutine's frame. Its copy of the promise delivers the result to the wait below.
  std::thread([done, url, settings, limit] { done.set(HttpsFetch::get(url, settings, limit)); }).detach();
  co_return co_await done.wait();
}

bool inRange(quint32 address, quint32 network, int bits) {
  // Shifting a 32-bit value by 32 is undefined, so bits == 0 gets its mask directly. For 12 bits
  // the mask is 0xFFF00000, which puts 0xAC140001 inside network 0xAC100000.
  quint32 mask = bits == 0 ? 0 : ~quint32(0) << (32 - bits);
  return (address & mask) == (network & mask);
}

bool publicIPv4(quint32 a) {
  // Each entry is a network in host byte order, the order toIPv4Address uses, with its prefix
  // length. One match is enough to refuse the address.
  constexpr std::pair<quint32, int> closed[] = {
      {0x00000000, 8},  {0x0A000000, 8},  {0x64400000, 10}, {0x7F000000, 8},  {0xA9FE0000, 16},
      {0xAC100000, 12}, {0xC0000000, 24}, {0xC0000200, 24}, {0xC0A80000, 16}, {0xC6120000, 15},
      {0xC6336400, 24}, {0xCB007100, 24}, {0xE0000000, 4},  {0xF0000000, 4},
  };
  for (auto [network, bits] : closed)
    if (inRange(a, network, bits)) return false;
  return true;
}

}  // namespace

WebTools::WebTools() = default;
WebTools::WebTools(Settings settings) : settings_(std::move(settings)) {}

QList<ProducerTool> WebTools::specs() {
  auto argument = [](QStringView description) {
    return nlohmann::json{{"type", "string"}, {"description", utf8(description.toString())}};
  };
  return {ProducerTool(QStringLiteral("web_search"), texts::webSearchDescription.toString(),
                       nlohmann::json{{"query", argument(texts::webSearchQuery)}}, {QStringLiteral("query")}),
          ProducerTool(QStringLiteral("web_fetch"), texts::webFetchDescription.toString(),
                       nlohmann::json{{"url", argument(texts::webFetchUrl)}}, {QStringLiteral("url")})};
}

ProducerTools WebTools::tools() const {
  // The handler keeps a copy, so the tools still work after this object is gone. The closure
  // itself must outlive a running call, because a coroutine reaches its captures through it.
  WebTools self = *this;
  return ProducerTools([]() -> QCoro::Task<QList<ProducerTool>> { co_return specs(); },
                       [self](QString name, QByteArray arguments) -> QCoro::Task<ProducerToolResult> {
                         co_return co_await self.call(std::move(name), std::move(arguments));
                       });
}

QCoro::Task<ProducerToolResult> WebTools::call(QString name, QByteArray arguments) const {
  auto parsed = json::parse(arguments);
  // Arguments that are not a JSON object count as an empty one, so they end in the same answers as
  // a missing query or url.
  json::Value object = parsed && parsed->is_object() ? *parsed : json::Value::object();
  if (name == u"web_search") {
    QString query = json::text(object, "query").value_or(QString()).trimmed();
    if (query.isEmpty()) co_return ProducerToolResult(texts::webQueryRequired.toString(), true);
    co_return co_await search(query);
  }
  if (name == u"web_fetch") {
    QString address = json::text(object, "url").value_or(QString()).trimmed();
    QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty() || !url.isValid() || !isAllowedPublicURL(url))
      co_return ProducerToolResult(texts::webUrlRefused.toString(), true);
    co_return co_await fetch(url);
  }
  co_return ProducerToolResult(texts::webUnknownTool.toString() + name + u'.', true);
}

QCoro::Task<ProducerToolResult> WebTools::search(QString query) const {
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setAuthority(settings_.searchHost);
  url.setPath(QStringLiteral("/html/"));
  // Encoding the query first keeps its own separators inside q: "a&b" becomes "a%26b" and does not
  // start a second parameter.
  url.setQuery(QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(query)), QUrl::StrictMode);
  if (!url.isValid()) co_return ProducerToolResult(texts::webInvalidQuery.toString(), true);
  HttpsFetch answer = co_await fetchApart(url, settings_, maxBody * 8);
  if (answer.transportFailed) co_return ProducerToolResult(texts::webSearchFailed.toString() + answer.problem, true);
  QString page = strictUtf8(wholeCharacters(answer.body));
  // An empty page from a body that had bytes means the decoding failed, which is treated like a
  // bad status.
  if (answer.status != 200 || (page.isEmpty() && !answer.body.isEmpty()))
    co_return ProducerToolResult(texts::webSearchUnreachable.toString(), true);
  QList<SearchResult> results = parseDuckDuckGo(page);
  // Finding nothing is an ordinary answer, so the error flag stays unset here.
  if (results.isEmpty())
    co_return ProducerToolResult(texts::webNoResults.toString() + u'"' + query + QStringLiteral("\"."));
  QStringList entries;
  for (qsizetype i = 0; i < results.size() && i < maxResults; ++i)
    entries << QString::number(i + 1) + QStringLiteral(". ") + results[i].title + QStringLiteral("\n   ") +
                   results[i].url + QStringLiteral("\n   ") + results[i].snippet;
  co_return ProducerToolResult(entries.join(QStringLiteral("\n\n")));
}

// Does not check the address itself; call() has to do that before it comes here.
QCoro::Task<ProducerToolResult> WebTools::fetch(QUrl url) const {
  HttpsFetch answer = co_await fetchApart(url, settings_, maxBody);
  if (answer.transportFailed) co_return ProducerToolResult(texts::webCouldNotRead.toString() + answer.problem, true);
  if (answer.status < 200 || answer.status > 299)
    co_return ProducerToolResult(texts::webPageStatus.toString() + QString::number(answer.status) + u'.', true);
  QString text = stripHTML(strictUtf8(wholeCharacters(answer.body)));
  // Also reached when the body was not valid UTF-8, since strictUtf8 then gave nothing.
  if (text.isEmpty()) co_return ProducerToolResult(texts::webNoReadableText.toString());
  co_return ProducerToolResult(firstCharacters(text, maxText));
}

QList<WebTools::SearchResult> WebTools::parseDuckDuckGo(const QString& page) {
  // (?s) lets the dot cross line breaks, and the lazy group stops at the first closing tag. The
  // class attribute has to stand before href for a link to match.
  static const RE2 link(R"re((?s)<a[^>]*class="result__a"[^>]*href="([^"]+)"[^>]*>(.*?)</a>)re");
  static const RE2 snippet(R"re((?s)<a[^>]*class="result__snippet"[^>]*>(.*?)</a>)re");
  QList<SearchResult> results;
  if (!link.ok() || !snippet.ok()) return results;
  std::string text = utf8(page);
  std::vector<std::string> snippets;
  {
    // FindAndConsume moves input past each match. It is a view into text, so text must stay alive
    // and unchanged during both passes.
    re2::StringPiece input(text);
    std::string html;
    while (RE2::FindAndConsume(&input, snippet, &html)) snippets.push_back(html);
  }
  re2::StringPiece input(text);
  std::string href, title;
  std::size_t position = 0;
  while (RE2::FindAndConsume(&input, link, &href, &title)) {
    // The position counts skipped links too, so later results keep their snippet: if the second
    // link has no title, the third still takes snippets[2].
    std::size_t i = position++;
    // Entities in href are decoded first, because an "&amp;" between parameters would otherwise
    // hide the name that resolveRedirect looks for.
    SearchResult result{stripHTML(json::qstring(title)), resolveRedirect(decodeEntities(json::qstring(href))), QString()};
    if (result.url.isEmpty() || result.title.isEmpty()) continue;
    if (i < snippets.size()) result.snippet = stripHTML(json::qstring(snippets[i]));
    results.push_back(std::move(result));
  }
  return results;
}

QString WebTools::stripHTML(const QString& html) {
  std::string text = utf8(html);
  // These elements go with their contents. The tag pattern further down removes just the tags and
  // would leave script and style source in the text.
  for (const char* name : {"script", "style", "noscript", "svg"}) {
    RE2 block(std::string("(?is)<") + name + "[^>]*>.*?</" + name + ">");
    if (block.ok()) RE2::GlobalReplace(&text, block, " ");
  }
  static const RE2 tag("<[^>]+>");
  if (tag.ok()) RE2::GlobalReplace(&text, tag, " ");
  // Entities are decoded after the tags are gone, so an escaped "&lt;b&gt;" survives as visible
  // text. "<p>1 &lt; 2</p>" comes out as "1 < 2".
  return decodeEntities(json::qstring(text)).simplified();
}

QString WebTools::decodeEntities(QString text) {
  const std::pair<const char16_t*, const char16_t*> entities[] = {
      {u"&amp;", u"&"}, {u"&lt;", u"<"},   {u"&gt;", u">"},  {u"&quot;", u"\""},
      {u"&#39;", u"'"}, {u"&apos;", u"'"}, {u"&nbsp;", u" "}};
  for (auto [entity, character] : entities) text.replace(QString::fromUtf16(entity), QString::fromUtf16(character));
  return text;
}

QString WebTools::resolveRedirect(const QString& address) {
  // An address without a scheme takes https. If it has a uddg parameter, the decoded value of that
  // is the real target; otherwise the address itself is returned.
  QString result = address.startsWith(QStringLiteral("//")) ? QStringLiteral("https:") + address : address;
  QUrl url(result);
  if (!url.isValid()) return result;
  QUrlQuery query(url);
  if (!query.hasQueryItem(QStringLiteral("uddg"))) return result;
  QString target = query.queryItemValue(QStringLiteral("uddg"), QUrl::FullyDecoded);
  return target.isEmpty() ? result : target;
}

// Judges by the text of the address alone; no name is looked up here.
bool WebTools::isAllowedPublicURL(const QUrl& url) {
  if (url.scheme().toLower() != u"https") return false;
  QString host = url.host().toLower();
  if (host.isEmpty()) return false;
  if (host == u"localhost" || host.endsWith(u".local") || host.endsWith(u".internal")) return false;
  for (const char16_t* prefix : {u"127.", u"10.", u"192.168.", u"169.254.", u"[::1]", u"fc", u"fd"})
    if (host.startsWith(QStringView(prefix))) return false;
  if (host == u"::1") return false;
  if (host.startsWith(u"172.")) {
    QStringList parts = host.split(u'.', Qt::SkipEmptyParts);
    bool number = false;
    // Only second parts 16 to 31 are refused: 20 is, 32 passes. A missing or non-numeric part
    // leaves number false and is not refused here.
    int second = parts.value(1).toInt(&number, 10);
    if (number && second >= 16 && second <= 31) return false;
  }
  return true;
}

bool WebTools::isPublicAddress(const QHostAddress& address) {
  if (address.isNull()) return false;
  if (address.protocol() == QAbstractSocket::IPv4Protocol) return publicIPv4(address.toIPv4Address());
  Q_IPV6ADDR v6 = address.toIPv6Address();
  // Compares the leading bytes; the list may hold at most the 16 bytes of an address.
  auto prefix = [&](std::initializer_list<quint8> bytes) {
    int i = 0;
    for (quint8 b : bytes)
      if (v6[i++] != b) return false;
    return true;
  };
  bool zeros80 = prefix({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  if (zeros80) return false;                 // unspecified, loopback, IPv4-compatible and IPv4-mapped forms
  if (v6[0] == 0xFF) return false;           // multicast
  if ((v6[0] & 0xFE) == 0xFC) return false;  // unique local
  if (v6[0] == 0xFE && (v6[1] & 0xC0) == 0x80) return false;  // link-local
  if (v6[0] == 0xFE && (v6[1] & 0xC0) == 0xC0) return false;  // site-local
  if (prefix({0x00, 0x64, 0xFF, 0x9B})) {                     // NAT64: judge the IPv4 inside
    // Here the IPv4 address is the last four bytes. Each is widened before its shift, as a quint8
    // would be promoted to a signed int.
    quint32 inner = quint32(v6[12]) << 24 | quint32(v6[13]) << 16 | quint32(v6[14]) << 8 | v6[15];
    return publicIPv4(inner);
  }
  if (prefix({0x20, 0x02})) {  // 6to4: judge the IPv4 inside
    quint32 inner = quint32(v6[2]) << 24 | quint32(v6[3]) << 16 | quint32(v6[4]) << 8 | v6[5];
    return publicIPv4(inner);
  }
  if (prefix({0x20, 0x01, 0x0D, 0xB8})) return false;  // documentation
  return true;
}

// Gives each address once, in the order the system lists them, and an empty list when the lookup
// fails.
std::vector<QHostAddress> WebTools::systemResolve(const QString& host) {
  std::vector<QHostAddress> addresses;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  QByteArray name = QUrl::toAce(host);
  if (name.isEmpty()) name = host.toUtf8();
  // getaddrinfo takes an IPv6 literal without the brackets it has in a URL.
  if (name.startsWith('[') && name.endsWith(']')) name = name.mid(1, name.size() - 2);
  if (::getaddrinfo(name.constData(), nullptr, &hints, &found) != 0) return addresses;
  for (addrinfo* a = found; a; a = a->ai_next) {
    QHostAddress address(a->ai_addr);
    if (!address.isNull() && std::find(addresses.begin(), addresses.end(), address) == addresses.end())
      addresses.push_back(address);
  }
  ::freeaddrinfo(found);
  return addresses;
}

}  // namespace Producer
