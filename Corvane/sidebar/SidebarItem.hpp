#pragma once

#include <QString>
#include <functional>

namespace Corvane {

// One entry of the sidebar as its views draw it: the "New episode" button or a row.
struct SidebarItem {
  QString icon;
  QString title;
  QString detail;  // empty for none
  bool selected = false;
  bool button = false;
  std::function<void()> action;
};

}  // namespace Corvane
