#include "Tandro/Chat/TDChatModel.hpp"

#include <vector>

namespace Tandro {

std::shared_ptr<TDChatModel> TDChatModel::make(std::shared_ptr<TDChat> chat, Tandry::Runtime::Executor main) {
  auto model = std::shared_ptr<TDChatModel>(new TDChatModel(chat->state()));
  model->task_ = Tandry::Runtime::spawn(main, [chat = std::move(chat), model = std::weak_ptr<TDChatModel>(model)] {
    return follow(chat, model);
  });
  return model;
}

TDChatModel::~TDChatModel() { task_.cancel(); }

TDChatModel::Remover TDChatModel::observe(Observer observer) {
  auto key = nextObserver_++;
  observers_.emplace(key, std::move(observer));
  return [model = weak_from_this(), key] {
    if (auto held = model.lock()) held->observers_.erase(key);
  };
}

Tandry::Runtime::Task<void> TDChatModel::follow(std::shared_ptr<TDChat> chat, std::weak_ptr<TDChatModel> model) {
  auto stream = chat->updates();
  try {
    while (auto state = co_await stream.next()) {
      auto held = model.lock();
      if (!held) co_return;
      held->store(std::move(*state));
    }
  } catch (const Tandry::Runtime::Cancelled&) {
    co_return;  // released: the stream goes with this frame
  }
  if (auto held = model.lock()) held->following_ = false;
}

void TDChatModel::store(TDChat::State state) {
  if (state == state_) {
    state_ = std::move(state);
    return;
  }
  state_ = std::move(state);
  std::vector<Observer> told;
  told.reserve(observers_.size());
  for (const auto& [key, observer] : observers_) told.push_back(observer);
  for (const auto& observer : told) observer();
}

}  // namespace Tandro
