#pragma once
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/EditError.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/document/EpisodeSnapshot.hpp"
#include "VezuveVor/base/UUID.hpp"

namespace VezuveVor {

// The open episode with its undo and redo stacks of named changes. Undo restores the episode
// as it was before the step; redo applies the step's edit again.
template <class Name>
class History {
 public:
  static constexpr std::size_t depth = 500;

  explicit History(Episode episode) : episode_(std::make_shared<const Episode>(std::move(episode))) {}

  const Episode& episode() const { return *episode_; }
  // The episode as it is now, shared: later steps replace it and never change it.
  std::shared_ptr<const Episode> shared() const { return episode_; }

  std::expected<void, EditError> apply(const Edit& edit, Name name) {
    auto next = episode_->applying(edit);
    if (!next) return std::unexpected(next.error());
    push(Step{UUID::random(), edit, std::move(name), snapshot(*episode_)});
    while (done_.size() > depth) done_.pop_front();
    undone_.clear();
    episode_ = std::make_shared<const Episode>(std::move(*next));
    return {};
  }

  // A step that leaves the document as it is: what it changes lies beside the document (the
  // transcripts of its sources), and its owner puts that back on its undo and redo.
  void note(Name name) {
    push(Step{UUID::random(), Edit::batch({}), std::move(name), snapshot(*episode_), true});
    while (done_.size() > depth) done_.pop_front();
    undone_.clear();
  }

  bool undo() {
    if (done_.empty()) return false;
    Step step = std::move(done_.back());
    done_.pop_back();
    episode_ = std::make_shared<const Episode>(step.before.episode());
    undone_.push_back(std::move(step));
    return true;
  }

  bool redo() {
    if (undone_.empty()) return false;
    const bool noted = undone_.back().noted;
    auto next = noted ? std::expected<Episode, EditError>(*episode_) : episode_->applying(undone_.back().edit);
    if (!next) return false;
    Step step = std::move(undone_.back());
    undone_.pop_back();
    push(Step{step.id, std::move(step.edit), std::move(step.name), snapshot(*episode_), noted});
    episode_ = std::make_shared<const Episode>(std::move(*next));
    return true;
  }

  std::optional<Name> undoName() const {
    if (done_.empty()) return std::nullopt;
    return done_.back().name;
  }
  std::optional<UUID> undoStep() const {
    if (done_.empty()) return std::nullopt;
    return done_.back().id;
  }
  std::optional<Name> redoName() const {
    if (undone_.empty()) return std::nullopt;
    return undone_.back().name;
  }
  std::optional<UUID> redoStep() const {
    if (undone_.empty()) return std::nullopt;
    return undone_.back().id;
  }
  bool holds(const UUID& id) const {
    for (const auto& step : done_) {
      if (step.id == id) return true;
    }
    return false;
  }

 private:
  struct Step {
    UUID id;
    Edit edit;
    Name name;
    EpisodeSnapshot before;
    bool noted = false;  // a `note`: the document stays as it is
  };

  // The episode as a snapshot sharing what it has in common with the latest step's.
  EpisodeSnapshot snapshot(const Episode& episode) const {
    return EpisodeSnapshot(episode, done_.empty() ? nullptr : &done_.back().before);
  }
  void push(Step step) { done_.push_back(std::move(step)); }

  std::shared_ptr<const Episode> episode_;
  std::deque<Step> done_;
  std::vector<Step> undone_;
};

}  // namespace VezuveVor
