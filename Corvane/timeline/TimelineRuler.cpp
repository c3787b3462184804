/*
 * Lays out labels by comparing the frames wanted at the present scale with those already placed,
 * then mirrors the pool into scene graph nodes. lay() decides positions, take() gives a newly
 * wanted frame a pool slot and draws its text, and sync() uploads the images whose version moved.
 * Slots are addressed by index, which stays valid when the pool grows, and a slot pairs with the
 * node entry at the same index.
 */
#include "TimelineRuler.hpp"

#include "ClockText.hpp"
#include "SceneShapes.hpp"
#include "TextStyle.hpp"

#include <QQuickWindow>
#include <QSGNode>
#include <QSGSimpleTextureNode>
#include <cmath>

namespace Corvane {

// The nodes, render side: one per pool entry, with the version of the text and colour it shows.
struct TimelineRuler::Shown {
  struct Node {
    QSGSimpleTextureNode* node = nullptr;
    int version = -1;
    int color = -1;
  };
  std::vector<Node> nodes;
};

// Frees the bookkeeping alone; the nodes belong to the scene graph.
TimelineRuler::~TimelineRuler() { delete shown_; }

const TimelineRuler::Label* TimelineRuler::label(std::int64_t frame) const {
  const auto found = labels_.find(frame);
  return found == labels_.end() ? nullptr : &pool_[found->second];
}

void TimelineRuler::lay(const VezuveVor::TimelineScale& scale, double width) {
  const std::int64_t step = scale.rulerStep(minimumStep);
  // Without a usable step the last layout stays, as the loop below could not advance.
  if (step <= 0) return;
  wanted_.clear();
  const double origin = std::round(scale.origin);
  // Rounds down to a whole step, so a label that began left of the edge can still show: step
  // 96,000, origin 100,000 and 1,000 frames per point start at 96,000, x = -4.
  std::int64_t first = std::int64_t(origin) / step * step;
  if (first < 0) first = 0;
  for (std::int64_t frame = first; int(wanted_.size()) < most; frame += step) {
    const double x = (double(frame) - scale.origin) / scale.framesPerPoint;
    if (x > width) break;
    if (x >= -40) wanted_.insert(frame);
  }
  leaving_.clear();
  for (const auto& [frame, index] : labels_)
    if (!wanted_.contains(frame)) leaving_.push_back(frame);
  // Slots are freed before new frames take theirs; the other order could grow the pool past its
  // limit while scrolling.
  for (const std::int64_t frame : leaving_) {
    const std::size_t index = labels_[frame];
    labels_.erase(frame);
    pool_[index].shown = false;
    spare_.push_back(index);
  }
  for (const std::int64_t frame : wanted_) {
    auto found = labels_.find(frame);
    const std::size_t index = found != labels_.end() ? found->second : take(frame);
    const QPointF center((double(frame) - scale.origin) / scale.framesPerPoint + labelWidth / 2, 10);
    if (pool_[index].center != center) pool_[index].center = center;
  }
}

std::size_t TimelineRuler::take(std::int64_t frame) {
  std::size_t index;
  if (!spare_.empty()) {
    index = spare_.back();
    spare_.pop_back();
  } else {
    index = pool_.size();
    pool_.push_back({});
    ++made_;
  }
  Label& label = pool_[index];
  label.shown = true;
  label.frame = frame;
  label.text = clockText(frame);
  draw(label);
  ++texts_;
  labels_[frame] = index;
  return index;
}

void TimelineRuler::draw(Label& label) const {
  label.image = SceneShapes::text(label.text, TextStyle::textMono().layerFont(), 11, color_, labelWidth, labelHeight);
  ++label.version;
}

void TimelineRuler::setColor(QColor color) {
  if (color_ == color) return;
  color_ = color;
  for (Label& label : pool_) draw(label);
}

void TimelineRuler::sync(QQuickWindow* window, QSGNode* parent) {
  if (!shown_) shown_ = new Shown;
  while (shown_->nodes.size() < pool_.size()) shown_->nodes.push_back({});
  for (std::size_t i = 0; i < pool_.size(); ++i) {
    const Label& label = pool_[i];
    Shown::Node& node = shown_->nodes[i];
    if (!label.shown) {
      // An empty rect hides the node while its slot waits for reuse.
      if (node.node) node.node->setRect(QRectF());
      continue;
    }
    if (!node.node) {
      node.node = new QSGSimpleTextureNode;
      node.node->setOwnsTexture(true);
      node.node->setFiltering(QSGTexture::Linear);
      parent->appendChildNode(node.node);
    }
    if (node.version != label.version) {
      // The node owns its texture, so setting a new one deletes the old.
      node.node->setTexture(window->createTextureFromImage(label.image));
      node.version = label.version;
    }
    const QRectF rect(label.center.x() - labelWidth / 2, label.center.y() - labelHeight / 2, labelWidth, labelHeight);
    if (node.node->rect() != rect) node.node->setRect(rect);
  }
}

void TimelineRuler::forgetNodes() {
  delete shown_;
  shown_ = nullptr;
}

}  // namespace Corvane
