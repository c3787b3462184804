// The plan benchmarks' episode: 30 parts, each with five talking points and a 300-word script,
// and (for the research board) 40 findings with long quotes, three conflicts and four questions.
#pragma once

#include "VezuveVor/document/Episode.hpp"

#include <string>

namespace PlanBench {

inline VezuveVor::Episode thirtyParts(bool researched = false) {
  using namespace VezuveVor;
  Episode e = Episode::makeNew("Plan", 1700000000, 1);
  std::string script;
  for (int w = 0; w < 300; ++w) script += w % 12 == 11 ? "word\n" : "word ";
  for (int p = 0; p < 30; ++p) {
    Part part{EntityID::make('p'), "Part title " + std::to_string(p), "What it is for", {}, script};
    for (int o = 0; o < 5; ++o)
      part.points.push_back({EntityID::make('o'), "A point to make about it", "[" + std::to_string(o + 1) + "]", false});
    e.rundown.parts.push_back(std::move(part));
  }
  if (!researched) return e;
  Research research{"Why we dream", Brief::standard(), "Dreams replay the day", "Most sources agree.", 60, {}, {}, {}};
  std::string quote;
  for (int w = 0; w < 60; ++w) quote += "a long quote from the source about sleep and memory ";
  for (int n = 1; n <= 40; ++n)
    research.sources.push_back({n, "Finding number " + std::to_string(n), "Outlet", 2020 + n % 5, quote,
                                Finding::allKinds[std::size_t(n) % Finding::allKinds.size()],
                                "https://example.com/" + std::to_string(n), ""});
  for (int c = 0; c < 3; ++c) research.conflicts.push_back({"Sources disagree " + std::to_string(c), "[1] and [2]"});
  for (int q = 0; q < 4; ++q) research.questions.push_back({"An open question " + std::to_string(q), "[3]", q % 2 == 0});
  e.research = std::move(research);
  return e;
}

}  // namespace PlanBench
