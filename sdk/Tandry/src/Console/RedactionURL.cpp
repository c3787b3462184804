/*
 * Takes secrets and personal data out of a URL while keeping its shape. redactedURL parses the
 * text and passes the user info, query, path and fragment in turn through the redaction rules,
 * working on decoded values and writing a part back only when it has something to hide. Text that
 * does not parse, or whose rewriting throws, goes to textRule, which works on the raw characters.
 * A URL that no rule touches comes back as the given text, not as a re-encoded copy.
 */
#include "Tandry/Console/Redaction.hpp"

#include "Console/RedactionPatterns.hpp"
#include "Tandry/Text/ASCIICase.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/parse_query.hpp>
#include <boost/url/url.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace Tandry {

namespace {

struct NamedValue {
  std::string name;
  std::optional<std::string> value;
  friend bool operator==(const NamedValue&, const NamedValue&) = default;
};

std::string secretsAndPersonal(std::string_view text) { return redactedPersonal(redactedSecrets(text)); }

// A sensitive key gets the mark whatever it held, so one without a value comes back with "***" and
// counts as changed. Other values go through the text rules, and an absent value stays absent.
std::vector<NamedValue> redactedQueryItems(const std::vector<NamedValue>& items) {
  std::vector<NamedValue> out;
  out.reserve(items.size());
  for (const auto& item : items) {
    if (Redaction::isSensitiveQueryKey(item.name)) {
      out.push_back({item.name, std::string(redactionMark)});
    } else {
      out.push_back({item.name, item.value ? std::optional(secretsAndPersonal(*item.value)) : std::nullopt});
    }
  }
  return out;
}

std::vector<NamedValue> itemsOf(boost::urls::params_view params) {
  std::vector<NamedValue> items;
  for (auto param : params)
    items.push_back({std::string(param.key), param.has_value ? std::optional(std::string(param.value)) : std::nullopt});
  return items;
}

// Appending keeps the order and repeated names; no_value keeps "a" from turning into "a=".
void assignItems(boost::urls::url& url, const std::vector<NamedValue>& items) {
  auto params = url.params();
  params.clear();
  for (const auto& item : items) {
    if (item.value) {
      params.append({item.name, *item.value});
    } else {
      params.append({item.name, boost::urls::no_value});
    }
  }
}

std::string textRule(std::string_view text) {
  using namespace Redaction;
  std::string out;
  // The end of the last match copied past: for a match from 6 to 14, bytes 0 to 6 are copied, the
  // mark is added and copying goes on from 14.
  std::size_t copied = 0;
  bool replaced = false;
  eachMatch(Pattern::userInfo, text, [&](std::size_t begin, std::size_t end) {
    replaced = true;
    out.append(text.substr(copied, begin - copied));
    out.append("//***@");
    copied = end;
  });
  if (!replaced) return redactedText(text);
  out.append(text.substr(copied));
  return redactedText(out);
}

}  // namespace

std::string redactedURL(std::string_view text) {
  auto parsed = boost::urls::parse_uri_reference(text);
  if (!parsed) return textRule(text);
  try {
    boost::urls::url url(*parsed);
    bool changed = false;
    if (url.has_userinfo()) {
      url.set_user(redactionMark);
      if (url.has_password()) url.set_password(redactionMark);
      changed = true;
    }
    if (url.has_query() && !url.params().empty()) {
      auto items = itemsOf(parsed->params());
      auto redacted = redactedQueryItems(items);
      if (redacted != items) {
        assignItems(url, redacted);
        changed = true;
      }
    }
    std::string path = url.path();
    if (auto redacted = secretsAndPersonal(path); redacted != path) {
      url.set_path(redacted);
      changed = true;
    }
    if (url.has_fragment() && !url.encoded_fragment().empty()) {
      std::string fragment = url.fragment();
      bool asItems = false;
      if (fragment.find('=') != std::string::npos) {
        auto asQuery = boost::urls::parse_query(url.encoded_fragment());
        if (asQuery && !asQuery->empty()) {
          asItems = true;
          std::vector<NamedValue> items;
          for (auto param : *asQuery)
            items.push_back({param.key.decode(), param.has_value ? std::optional(param.value.decode()) : std::nullopt});
          auto redacted = redactedQueryItems(items);
          if (redacted != items) {
            // A fragment has no parameter list to assign to, so a throwaway URL encodes the items
            // as its query and that text becomes the fragment.
            boost::urls::url holder("http://h");
            assignItems(holder, redacted);
            url.set_encoded_fragment(holder.encoded_query());
            changed = true;
          }
        }
      }
      if (!asItems) {
        if (auto redacted = secretsAndPersonal(fragment); redacted != fragment) {
          url.set_fragment(redacted);
          changed = true;
        }
      }
    }
    if (!changed) return std::string(text);
    return std::string(url.buffer());
  } catch (const std::exception&) {
    return textRule(text);
  }
}

}  // namespace Tandry
