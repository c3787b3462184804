#include "Tandry/Consent/Kept.hpp"

#include <algorithm>
#include <type_traits>
#include <unordered_set>
#include <utility>

namespace Tandry {

namespace {

// For ties a denial outranks an unset state, which outranks a grant.
int rank(Stored state) { return state == Stored::granted ? 0 : state == Stored::unset ? 1 : 2; }

std::vector<std::string> joined(const std::optional<std::vector<std::string>>& first,
                                const std::optional<std::vector<std::string>>& second) {
  std::vector<std::string> all = first.value_or(std::vector<std::string>{});
  if (second) all.insert(all.end(), second->begin(), second->end());
  return recentUnique(all);
}

std::optional<std::vector<std::string>> unlessEmpty(std::vector<std::string> list) {
  if (list.empty()) return std::nullopt;
  return list;
}

// The merge of both forms: with `a` owned, its entries' nodes go over into the result instead of
// being copied, and `sameAsA` tells whether the result equals `a` as it was.
template <class First>
Kept merged(First&& a, const Kept& b, bool preferSecond, std::string_view holder, bool* sameAsA) {
  constexpr bool owned = !std::is_lvalue_reference_v<First>;
  Kept result;
  bool choicesAsA = true;
  auto voided = joined(a.voided, b.voided);
  auto unvoid = joined(a.unvoid, b.unvoid);
  auto live = liveVoids(voided, unvoid);
  // Most documents void nothing: then no entry's line need be made.
  auto isLive = [&live](const std::string& key, const Entry& entry) {
    return !live.empty() && live.contains(entrySignature(key, entry));
  };

  const auto holderA = a.holder();
  const auto holderB = b.holder();
  const bool sameHolder = holderA == holderB;
  if constexpr (owned) {
    // The refused choices sweep both documents' entries after the walk, and another holder's
    // document takes none of the walk's: those merge by copying.
    if (!sameHolder || !live.empty()) {
      Kept copied = merged(std::as_const(a), b, preferSecond, holder, nullptr);
      *sameAsA = copied == a;
      return copied;
    }
  }
  std::vector<const Kept*> swept;
  const Kept* base = &b;
  if (sameHolder) {
    // Both maps are sorted by key: one walk through them in step.
    auto inA = a.choices.begin();
    auto inB = b.choices.begin();
    while (inA != a.choices.end() || inB != b.choices.end()) {
      const bool fromA = inA != a.choices.end() && (inB == b.choices.end() || inA->first <= inB->first);
      const bool fromB = inB != b.choices.end() && (inA == a.choices.end() || inB->first <= inA->first);
      const std::string& key = fromA ? inA->first : inB->first;
      const Entry* first = fromA && !isLive(key, inA->second) ? &inA->second : nullptr;
      const Entry* second = fromB && !isLive(key, inB->second) ? &inB->second : nullptr;
      [[maybe_unused]] const auto atA = inA;
      if (fromA) ++inA;
      if (fromB) ++inB;
      const Entry* winner = nullptr;
      if (!first || !second)
        winner = first ? first : second;
      else if (first->chosenAt != second->chosenAt)
        winner = first->chosenAt > second->chosenAt ? first : second;
      else if (first->state != second->state)
        winner = rank(first->state) > rank(second->state) ? first : second;
      else
        winner = first->isProvisional() ? second : first;
      if (!winner) {
        if (fromA) choicesAsA = false;
        continue;
      }
      // a's entry may be a refused one, left out of the walk: then the choices differ from a's.
      if (fromA && winner != first && (!first || !(*winner == *first))) choicesAsA = false;
      if (!fromA) choicesAsA = false;
      if constexpr (owned) {
        if (fromA) {
          // A winner other than a's own entry is b's, which the extraction leaves alone.
          auto node = a.choices.extract(atA);
          if (winner != first) node.mapped() = *winner;
          result.choices.insert(result.choices.end(), std::move(node));
          continue;
        }
      }
      result.choices.emplace_hint(result.choices.end(), key, *winner);
    }
    if (!a.unknown)
      result.unknown = b.unknown;
    else if (!b.unknown)
      result.unknown = a.unknown;
    else if (a.unknown->w != b.unknown->w)
      result.unknown = a.unknown->w > b.unknown->w ? a.unknown : b.unknown;
    else
      result.unknown = Mark{a.unknown->on || b.unknown->on, a.unknown->w};
    swept = {&a, &b};
  } else {
    const Kept& chosen = holderB == holder ? b : holderA == holder ? a : preferSecond ? b : a;
    for (const auto& [key, entry] : chosen.choices)
      if (!isLive(key, entry)) result.choices.emplace(key, entry);
    result.unknown = chosen.unknown;
    swept = {&chosen};
    base = &chosen;
  }

  // A refused choice gives way to a provisional denial of the same time, unless that was refused too.
  // Without a live void there is none to look for.
  if (live.empty()) swept.clear();
  for (const Kept* document : swept)
    for (const auto& [key, entry] : document->choices) {
      if (entry.isProvisional() || !isLive(key, entry) || result.choices.contains(key)) continue;
      if (live.contains(key + "|provisional|" + std::to_string(entry.chosenAt))) continue;
      result.choices.emplace(key, Entry{Stored::denied, "app", entry.chosenAt, std::nullopt, entry.lastDeniedAt, true});
    }

  auto done = joined(a.done, b.done);
  std::vector<Unsent> items = a.unsent;
  items.insert(items.end(), b.unsent.begin(), b.unsent.end());
  items = tidyUnsent(items);
  std::unordered_set<std::string_view> settled(done.begin(), done.end());
  std::erase_if(items, [&settled](const Unsent& item) { return settled.contains(item.signature()); });

  result.whose = base->whose;
  if (!result.whose) {
    result.install = base->install;
    if (!sameHolder)
      result.resetAt = base->resetAt;
    else if (a.resetAt || b.resetAt)
      result.resetAt = std::max(a.resetAt.value_or(0), b.resetAt.value_or(0));
  }
  result.unsent = std::move(items);
  result.done = unlessEmpty(std::move(done));
  result.voided = unlessEmpty(std::move(voided));
  result.unvoid = unlessEmpty(std::move(unvoid));
  const Kept& preferred = preferSecond ? b : a;
  const Kept& other = preferSecond ? a : b;
  result.link = preferred.link;
  result.region = preferred.region ? preferred.region : other.region;
  result.keys = preferred.keys ? preferred.keys : other.keys;

  // The held choices of the result's own holder show what is still waiting to be sent.
  const auto own = result.holder();
  for (const auto& item : result.unsent) {
    if (item.holder() != own) continue;
    auto found = result.choices.find(item.key);
    if (found != result.choices.end() && found->second.chosenAt > item.chosenAt) continue;
    std::optional<std::int64_t> lastDenied;
    if (item.state == Stored::denied)
      lastDenied = item.chosenAt;
    else if (found != result.choices.end())
      lastDenied = found->second.lastDeniedAt;
    Entry made{item.state, "app", item.chosenAt, item.textVersion, lastDenied, std::nullopt};
    if (found == result.choices.end()) {
      result.choices.emplace(item.key, std::move(made));
      choicesAsA = false;
    } else if (!(found->second == made)) {
      found->second = std::move(made);
      choicesAsA = false;
    }
  }
  if constexpr (owned)
    *sameAsA = choicesAsA && result.whose == a.whose && result.install == a.install && result.resetAt == a.resetAt &&
               result.unsent == a.unsent && result.done == a.done && result.voided == a.voided &&
               result.unvoid == a.unvoid && result.link == a.link && result.region == a.region &&
               result.keys == a.keys && result.unknown == a.unknown;
  return result;
}


}  // namespace

Kept Kept::merge(const Kept& a, const Kept& b, bool preferSecond, std::string_view holder) {
  return merged(a, b, preferSecond, holder, nullptr);
}

Kept Kept::merge(Kept&& first, const Kept& second, bool preferSecond, std::string_view holder, bool& sameAsFirst) {
  return merged(std::move(first), second, preferSecond, holder, &sameAsFirst);
}

}  // namespace Tandry
