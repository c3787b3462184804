/*
 * Keeps one process-wide transfer capture behind a mutex and runs curl transfers past it: attach
 * before the transfer, finished after it with the result code.
 */
#include "Producer/TransferCapture.hpp"

#include <mutex>

namespace Producer {

namespace {

std::mutex& lock() {
  static std::mutex held;
  return held;
}

std::shared_ptr<TransferCapture>& current() {
  static std::shared_ptr<TransferCapture> capture;
  return capture;
}

}  // namespace

void TransferCapture::install(std::shared_ptr<TransferCapture> capture) {
  std::lock_guard guard(lock());
  current() = std::move(capture);
}

std::shared_ptr<TransferCapture> TransferCapture::installed() {
  std::lock_guard guard(lock());
  return current();
}

CURLcode performCaptured(CURL* handle, const TransferCapture::Request& request,
                         const TransferCapture::Callbacks& callbacks) {
  // This copy is held for the whole transfer, so an install() meanwhile neither frees the capture
  // nor splits attach and finished between two.
  auto capture = TransferCapture::installed();
  if (capture) capture->attach(handle, request, callbacks);
  const CURLcode code = curl_easy_perform(handle);
  if (capture) capture->finished(handle, code);
  return code;
}

}  // namespace Producer
