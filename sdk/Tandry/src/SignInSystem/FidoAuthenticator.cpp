/*
 * Talks to a USB security key through libfido2 to create passkeys and to sign with them.
 * getAssertion and makeCredential each describe their work as a blocking body, which onThread runs
 * on its own thread with a freshly opened Device. The coroutine waits on a stream for the one
 * result, and ending that stream cancels the device's wait. Errors travel as libfido2 status
 * numbers, or as noDevice when no key can be reached.
 */
#include "Tandry/SignInSystem/FidoAuthenticator.hpp"

#include "Tandry/Runtime/AsyncStream.hpp"
#include "Tandry/SignInSystem/CBOR.hpp"

#include "FidoFunctions.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Tandry {

// Binds the library at the first call and gives the same outcome afterwards, so callers may ask as
// often as they like.
const FidoFunctions* fidoFunctions(std::string* failure) {
  return Runtime::boundOnce<FidoFunctions>("libfido2.so.1", TANDRY_BIND_ALL(FidoFunctions, TANDRY_FIDO_FUNCTIONS),
                                           failure);
}

namespace {

// Only reached once a call has found the functions.
const FidoFunctions& fido2() { return *fidoFunctions(); }

const unsigned char* bytesOf(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// libfido2 returns null for a field it does not have; that becomes an empty string. The copy is
// needed because the pointers die with the object they came from.
std::string copy(const unsigned char* data, std::size_t length) {
  return data ? std::string(reinterpret_cast<const char*>(data), length) : std::string();
}

// Only "required" forces user verification. Other preferences, and none at all, leave the choice
// to the device's default.
fido_opt_t verification(const std::optional<std::string>& preference) {
  return preference == "required" ? FIDO_OPT_TRUE : FIDO_OPT_OMIT;
}

// The device of one call, kept so that another thread can cancel its wait.
struct Device {
  std::mutex mutex;
  fido_dev_t* device = nullptr;
  bool cancelled = false;

  // The flag covers a cancel that arrives before the device is open: there is nothing to interrupt
  // yet, so open reads it later. Both sides take the mutex, so the cancel is seen by one way or
  // the other.
  void cancel() {
    std::lock_guard guard(mutex);
    cancelled = true;
    if (device) fido2().fido_dev_cancel(device);
  }
  // Opens the first device listed; a FIDO status or noDevice on failure.
  int open() {
    fido_dev_info_t* list = fido2().fido_dev_info_new(16);
    std::size_t found = 0;
    std::string path;
    // The path is copied out here because it belongs to the list, which is freed next.
    if (list && fido2().fido_dev_info_manifest(list, 16, &found) == FIDO_OK && found > 0)
      path = fido2().fido_dev_info_path(fido2().fido_dev_info_ptr(list, 0));
    fido2().fido_dev_info_free(&list, 16);
    if (path.empty()) return PasskeyAuthenticator::noDevice;
    fido_dev_t* opened = fido2().fido_dev_new();
    if (!opened) return FIDO_ERR_INTERNAL;
    if (int status = fido2().fido_dev_open(opened, path.c_str()); status != FIDO_OK) {
      fido2().fido_dev_free(&opened);
      return status;
    }
    // The mutex is taken only now, so cancel never blocks behind a slow open. The device is stored
    // even when already cancelled, and the destructor then closes it.
    std::lock_guard guard(mutex);
    device = opened;
    return cancelled ? FIDO_ERR_KEEPALIVE_CANCEL : FIDO_OK;
  }
  ~Device() {
    if (!device) return;
    fido2().fido_dev_close(device);
    fido2().fido_dev_free(&device);
  }
};

// Runs the blocking body on a thread of its own and waits for it without holding the executor.
template <class T>
Runtime::Task<std::expected<T, int>> onThread(std::function<std::expected<T, int>(Device&)> body) {
  // Without libfido2 there is no security key to reach.
  if (!fidoFunctions()) co_return std::unexpected(PasskeyAuthenticator::noDevice);
  // A static local is initialised once, even when several threads arrive together, so fido_init
  // runs a single time per process.
  static const bool initialised = [] {
    fido2().fido_init(0);
    return true;
  }();
  (void)initialised;
  // Shared by the thread and the termination handler. The device closes only when both have let
  // go, so a late cancel does not touch a freed one.
  auto device = std::make_shared<Device>();
  auto [stream, continuation] = Runtime::AsyncStream<std::expected<T, int>>::make();
  continuation.onTermination([device] { device->cancel(); });
  // Detached, because a blocked USB call may outlast the coroutine that waits for it. The thread
  // therefore owns everything it uses: the device, the continuation and the body.
  std::thread([device, continuation, body = std::move(body)] {
    int status = device->open();
    continuation.yield(status == FIDO_OK ? body(*device) : std::unexpected(status));
    continuation.finish();
  }).detach();
  auto result = co_await stream.next();
  if (!result) co_return std::unexpected(FIDO_ERR_INTERNAL);
  co_return std::move(*result);
}

}  // namespace

Runtime::Task<std::expected<PasskeyAuthenticator::Assertion, int>> FidoAuthenticator::getAssertion(
    const Request& request) {
  // The request is captured by copy, since the caller's reference may be gone while the thread
  // still runs.
  return onThread<Assertion>([request](Device& device) -> std::expected<Assertion, int> {
    fido_assert_t* assertion = fido2().fido_assert_new();
    if (!assertion) return std::unexpected(FIDO_ERR_INTERNAL);
    // Frees the assertion on every return. The deleter takes the address of the local pointer, so
    // owner must be declared after it and is destroyed first.
    std::unique_ptr<fido_assert_t*, void (*)(fido_assert_t**)> owner(&assertion, fido2().fido_assert_free);
    int status = fido2().fido_assert_set_rp(assertion, request.relyingParty.c_str());
    if (status == FIDO_OK)
      status = fido2().fido_assert_set_clientdata_hash(assertion, bytesOf(request.clientDataHash),
                                                       request.clientDataHash.size());
    // Here the credentials are those allowed to sign; makeCredential uses the same field for those
    // to exclude. From here on, the first status that is not FIDO_OK skips the remaining calls and
    // is the one returned.
    for (const std::string& credential : request.credentials) {
      if (status == FIDO_OK) status = fido2().fido_assert_allow_cred(assertion, bytesOf(credential), credential.size());
    }
    if (status == FIDO_OK) status = fido2().fido_assert_set_uv(assertion, verification(request.userVerification));
    // The call blocks until the key is touched, times out or is cancelled. The null is the PIN:
    // none is supplied.
    if (status == FIDO_OK) status = fido2().fido_dev_get_assert(device.device, assertion, nullptr);
    if (status != FIDO_OK) return std::unexpected(status);
    if (fido2().fido_assert_count(assertion) < 1) return std::unexpected(FIDO_ERR_NO_CREDENTIALS);
    Assertion answer;
    answer.credentialID = copy(fido2().fido_assert_id_ptr(assertion, 0), fido2().fido_assert_id_len(assertion, 0));
    // libfido2 gives the authenticator data as the CBOR byte string the device sent.
    auto data = CBOR::byteStringContent(
        copy(fido2().fido_assert_authdata_ptr(assertion, 0), fido2().fido_assert_authdata_len(assertion, 0)));
    // Data that is not a well-formed byte string leaves this empty instead of failing the call.
    answer.authenticatorData = data.value_or(std::string());
    answer.signature = copy(fido2().fido_assert_sig_ptr(assertion, 0), fido2().fido_assert_sig_len(assertion, 0));
    // A key may leave out the user handle; userHandle is then not set, which differs from an empty
    // one.
    if (std::size_t length = fido2().fido_assert_user_id_len(assertion, 0); length > 0)
      answer.userHandle = copy(fido2().fido_assert_user_id_ptr(assertion, 0), length);
    return answer;
  });
}

Runtime::Task<std::expected<PasskeyAuthenticator::Registration, int>> FidoAuthenticator::makeCredential(
    const Request& request) {
  return onThread<Registration>([request](Device& device) -> std::expected<Registration, int> {
    fido_cred_t* credential = fido2().fido_cred_new();
    if (!credential) return std::unexpected(FIDO_ERR_INTERNAL);
    std::unique_ptr<fido_cred_t*, void (*)(fido_cred_t**)> owner(&credential, fido2().fido_cred_free);
    const std::string userID = request.userID.value_or(std::string());
    const std::string userName = request.userName.value_or(std::string());
    // ES256 is the only algorithm offered, so a key without it fails.
    int status = fido2().fido_cred_set_type(credential, COSE_ES256);
    if (status == FIDO_OK)
      status = fido2().fido_cred_set_clientdata_hash(credential, bytesOf(request.clientDataHash),
                                                     request.clientDataHash.size());
    if (status == FIDO_OK) status = fido2().fido_cred_set_rp(credential, request.relyingParty.c_str(), nullptr);
    if (status == FIDO_OK)
      status = fido2().fido_cred_set_user(credential, bytesOf(userID), userID.size(), userName.c_str(),
                                          userName.c_str(), nullptr);
    for (const std::string& excluded : request.credentials) {
      if (status == FIDO_OK) status = fido2().fido_cred_exclude(credential, bytesOf(excluded), excluded.size());
    }
    // Asks for a discoverable credential, one that the key stores and can later find without being
    // given its id.
    if (status == FIDO_OK) status = fido2().fido_cred_set_rk(credential, FIDO_OPT_TRUE);
    if (status == FIDO_OK) status = fido2().fido_cred_set_uv(credential, verification(request.userVerification));
    if (status == FIDO_OK) status = fido2().fido_dev_make_cred(device.device, credential, nullptr);
    if (status != FIDO_OK) return std::unexpected(status);
    Registration answer;
    answer.credentialID = copy(fido2().fido_cred_id_ptr(credential), fido2().fido_cred_id_len(credential));
    // The raw form has no CBOR wrapper, unlike the data in getAssertion, so attestationObject adds
    // one.
    const std::string authData =
        copy(fido2().fido_cred_authdata_raw_ptr(credential), fido2().fido_cred_authdata_raw_len(credential));
    const std::string statement =
        copy(fido2().fido_cred_attstmt_ptr(credential), fido2().fido_cred_attstmt_len(credential));
    const char* format = fido2().fido_cred_fmt(credential);
    if (!authData.empty() && format) answer.attestationObject = CBOR::attestationObject(format, statement, authData);
    return answer;
  });
}

}  // namespace Tandry
