#pragma once

#include "VezuveVor/document/Research.hpp"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace Corvane {

// The instructions that hand the Producer a research: one that researches the record's topic
// into the research board, one that writes the plan from the findings. English, whatever the
// language of the application: the agent answers in the language of the question.
struct ResearchRequest {
  static QString research(const VezuveVor::Research& record);
  static QString script(const std::optional<VezuveVor::Research>& record);

  // "a solo episode", "an episode with a co-host", "an interview", "a story".
  static QString phrase(VezuveVor::Brief::Format format);
  // "A", "A and B", "A, B, and C", as the fixed English locale ("en_US_POSIX") lists them.
  static QString englishList(const std::vector<QString>& items);
};

}  // namespace Corvane
