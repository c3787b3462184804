/*
 * Uploads a file with an optional JSON body as one multipart form and returns the answer's bytes.
 * The file, body and path are read and checked before the network is touched, and the whole form
 * is held in memory. Progress goes from uploading to processing, and the shared ProgressState sees
 * to it that processing is told once.
 */
#include "Tandry/Text/ASCIICase.hpp"
#include "Tandro/RequestAssembly.hpp"
#include "Tandro/TndBackendClient.hpp"
#include "Tandro/Texts.hpp"
#include "Tandro/UploadForm.hpp"
#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/Runtime/RandomSource.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace Tandro {
namespace {

// Bytes already in memory are returned as they are; otherwise the path is read in binary mode. An
// empty file gives an empty string, because copying nothing marks the output stream as failed and
// not the input, which is the one tested.
std::expected<std::string, BackendError> fileBytes(const TDFileSource& file) {
  if (auto bytes = std::get_if<std::string>(&file.source)) return *bytes;
  const auto& path = std::get<TDFileSource::Path>(file.source).path;
  // Cleared so that an older error is not reported as this one; EIO stands in when the stream
  // fails without setting errno.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  if (in) out << in.rdbuf();
  if (!in || in.bad()) {
    const int error = errno != 0 ? errno : EIO;
    return std::unexpected(
        BackendError::transport(TransportFailure(std::string(Texts::couldNotReadFile) + std::strerror(error))));
  }
  return out.str();
}

// Reports processing once, whichever of the core's last report and the answer comes first.
struct ProgressState {
  TndBackendClient::UploadProgress told;
  std::int64_t total = 0;
  Tandry::Locked<bool> processed{false};

  void processing(std::int64_t bytes) {
    // exchange returns the earlier value, so only the first caller sees false. The callback then
    // runs outside the lock, so it cannot block on it.
    bool first = processed.withLock([](bool& done) { return !std::exchange(done, true); });
    if (first) told({BackendUploadPhase::processing, bytes, bytes});
  }
};

}  // namespace

TndBackendClient::Task<std::expected<std::string, BackendError>> TndBackendClient::uploadBytes(
    const TDRequest& request, const TDFileSource& file, const UploadProgress& onProgress) const {
  auto bytes = fileBytes(file);
  if (!bytes) co_return std::unexpected(bytes.error());
  const auto named = UploadForm::name(file, *bytes, request.headers);
  std::optional<std::string> body;
  if (request.body) {
    auto text = JSONEncoder::tandryDefault().encode(*request.body);
    if (!text) co_return std::unexpected(BackendError::encode(CodecFailure(text.error().message)));
    body = std::move(*text);
  }
  auto path = TDPathSegment::pathText(request.path);
  if (!path) co_return std::unexpected(path.error());
  if (!uploads)
    co_return std::unexpected(
        BackendError::transport(TransportFailure(unavailable.value_or(std::string(Texts::uploadsNothing)))));

  // The same boundary must appear in the form and in the content type, or the receiver cannot
  // split the parts.
  const std::string boundary = "Tandry-" + Tandry::Runtime::systemRandom()->uuid();
  std::string form = UploadForm::form(boundary, body, named, *bytes);
  const auto total = static_cast<std::int64_t>(form.size());
  // The first character of the path is dropped before encoding, so /files/add is encoded as
  // files/add. The upload is sent as POST whatever method the request names.
  Tandry::TandryCall call("Upload " + *path, "POST",
                          "/storage/upload/" + uploads->machine + "/" + tdURIComponentEncoded(path->substr(1)),
                          {{"ApiKeyAuth", "userJWT"}, {"ApiKeyAuth"}}, RequestAssembly::declaredAnswers(), false);
  call.query() = request.queryItems();
  call.setBody(Tandry::TandryBody::raw(std::move(form), "multipart/form-data; boundary=" + boundary));
  std::map<std::string, std::string> headers;
  for (const auto& [name, value] : request.headers) {
    // The caller's content type would lose the boundary set above, and its content length would
    // not describe the assembled form, so both are dropped.
    auto folded = Tandry::lowercased(name);
    if (folded != "content-type" && folded != "content-length") headers[name] = value;
  }
  call.headers() = RequestAssembly::withIdempotencyKey(TDMethod::post, std::move(headers));

  std::shared_ptr<ProgressState> state;
  CoreClient::Progress progress;
  if (onProgress) {
    state = std::make_shared<ProgressState>();
    state->told = onProgress;
    state->total = total;
    onProgress({BackendUploadPhase::uploading, 0, total});
    progress = [state](std::int64_t sent, std::int64_t expected) {
      // With a total of 1000 and an expected size of 0, whole is 1000: a report of 400 tells
      // uploading 400 of 1000, and a report of 1000 tells uploading and then processing.
      const std::int64_t whole = expected > 0 ? expected : state->total;
      state->told({BackendUploadPhase::uploading, sent, whole});
      if (sent >= whole) state->processing(whole);
    };
  }
  std::exception_ptr thrown;
  // Starts as an error because a default-constructed expected would count as a successful reply.
  std::expected<Tandry::TandryReply, Tandry::TandryError> reply = std::unexpected(Tandry::TandryError{});
  try {
    reply = co_await Tandry::Runtime::asCancelled(uploads->send(call, progress));
  } catch (...) {
    thrown = std::current_exception();
  }
  if (thrown) co_return std::unexpected(sendingFailure(thrown));
  if (!reply) co_return std::unexpected(BackendError::from(reply.error()));
  // Covers a transport that never reported the last byte; if it did, this call does nothing.
  if (state) state->processing(total);
  co_return std::move(reply->data);
}

}  // namespace Tandro
