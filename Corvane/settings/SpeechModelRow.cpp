/*
 * Keeps what the page shows of one speech model, announces a changed state with a single signal,
 * and derives the download button's title from it.
 */
#include "SpeechModelRow.hpp"

#include "SettingsTexts.hpp"

namespace Corvane {

SpeechModelRow::SpeechModelRow(QString id, QString name, QString languages, QString sizes, QObject* parent)
    : QObject(parent), id_(std::move(id)), name_(std::move(name)), languages_(std::move(languages)),
      sizes_(std::move(sizes)) {}

void SpeechModelRow::setState(State state) {
  if (state == state_) return;
  state_ = std::move(state);
  Q_EMIT changed();
}

QString SpeechModelRow::downloadTitle() const {
  // Comes before the failure test: where files are left, a download can go on from them, even if
  // the last try never started.
  if (state_.partial) return SettingsTexts::speechDownloadAgain;
  if (state_.failed) return state_.neverStarted ? SettingsTexts::speechTryAgain : SettingsTexts::speechDownloadAgain;
  return SettingsTexts::speechDownload;
}

}  // namespace Corvane

#include "moc_SpeechModelRow.cpp"
