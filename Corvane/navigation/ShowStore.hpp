#pragma once

#include <QObject>
#include <optional>

namespace Corvane {

// What the router and the menu read of the show store: whether it holds a show, and the brand
// kit's undo steps (the kind of change the next undo or redo takes, and taking it). A store
// without brand steps keeps the defaults: nothing to undo or redo.
class ShowStore : public QObject {
  Q_OBJECT
 public:
  // What one brand-kit step changed; the menu names the step by it ("Undo Colours").
  enum class BrandChange { colours, type, music, names };

  using QObject::QObject;
  virtual bool hasShows() const = 0;

  // The change of the last step done (undo would revert it), and of the last step undone.
  virtual std::optional<BrandChange> undoBrandChange() const { return std::nullopt; }
  virtual std::optional<BrandChange> redoBrandChange() const { return std::nullopt; }
  virtual void undoBrand() {}
  virtual void redoBrand() {}

 Q_SIGNALS:
  void showsChanged();
  // Either brand step changed.
  void brandStepsChanged();
};

}  // namespace Corvane
